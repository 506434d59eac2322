#include "app/journal_line.h"

#include <cstdlib>

namespace orvane {

namespace {

bool BreaksTheLine(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Writes the number's last `digits` digits into the text, ending before `end`.
void PutDigits(std::wstring& text, std::size_t end, int number, int digits) {
    for (unsigned rest = static_cast<unsigned>(std::abs(number)); digits > 0; --digits, rest /= 10)
        text[--end] = static_cast<wchar_t>(L'0' + rest % 10);
}

std::wstring SourceOf(const DispatchOutcome& outcome) {
    return outcome.originHost.empty() ? std::wstring(L"неизвестен") : outcome.originHost;
}

// What the origin check found of a file that ran, where it is more than "from the lobby".
std::wstring_view OriginRemark(const DispatchOutcome& outcome) {
    if (!outcome.origin)
        return {};
    switch (*outcome.origin) {
        case OriginVerdict::Ask:
            return L"; адрес не записан браузером, запуск подтвердил игрок";
        case OriginVerdict::AddressNotRecorded:
            return L"; адрес не записан (Windows до 10)";
        case OriginVerdict::TrustedZone:
            return L"; адрес не записан, зона этого компьютера, локальной сети или надёжных сайтов";
        case OriginVerdict::NoNote:
            return L"; без отметки браузера";
        default:
            break;
    }
    return {};
}

std::wstring WhatBecameOf(const DispatchOutcome& outcome,
                          const std::optional<PlayerMessage>& told) {
    switch (outcome.result) {
        case DispatchResult::Launched:
            return L"запущен в " + outcome.emulatorFolder + std::wstring(OriginRemark(outcome));
        case DispatchResult::LaunchedDownloadKept:
            return L"запущен в " + outcome.emulatorFolder + L"; скачанный файл оставлен" +
                   std::wstring(OriginRemark(outcome));
        case DispatchResult::ForeignOrigin:
            return L"отказано: файл не из лобби (источник: " + SourceOf(outcome) + L")";
        case DispatchResult::RestrictedZone:
            return L"отказано: источник в зоне опасных сайтов Windows (источник: " +
                   SourceOf(outcome) + L")";
        case DispatchResult::OriginNotConfirmed:
            return L"не запущен: адрес не записан браузером, игрок не подтвердил запуск";
        case DispatchResult::HeldByAnotherProgram:
            return L"занят другой программой";
        case DispatchResult::ChangedUnderItsName:
            return L"не запущен: файл менялся под своим именем";
        case DispatchResult::Unreadable:
            return L"не удалось прочитать файл";
        case DispatchResult::ClosedBeforeLaunch:
            return L"не запущен: лаунчер закрыт";
        default:
            break;
    }
    return told ? L"сообщение «" + told->title + L"»: " + told->text : std::wstring();
}

}  // namespace

std::wstring EscapedForJournal(std::wstring_view text) {
    constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text) {
        if (!BreaksTheLine(c)) {
            escaped += c;
            continue;
        }
        escaped += L"\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            escaped += kHex[(c >> shift) & 0xF];
    }
    return escaped;
}

std::wstring Iso8601(const LocalTime& time) {
    std::wstring text = L"0000-00-00T00:00:00+00:00";
    PutDigits(text, 4, time.year, 4);
    PutDigits(text, 7, time.month, 2);
    PutDigits(text, 10, time.day, 2);
    PutDigits(text, 13, time.hour, 2);
    PutDigits(text, 16, time.minute, 2);
    PutDigits(text, 19, time.second, 2);
    if (time.offsetMinutes < 0)
        text[19] = L'-';
    PutDigits(text, 22, time.offsetMinutes / 60, 2);
    PutDigits(text, 25, time.offsetMinutes % 60, 2);
    return text;
}

std::wstring JournalLine(const LocalTime& time, const DispatchOutcome& outcome,
                         const std::optional<PlayerMessage>& told) {
    return Iso8601(time) + L"\t" + EscapedForJournal(outcome.fileName) + L"\t" +
           (outcome.originHost.empty() ? std::wstring(L"unknown")
                                       : EscapedForJournal(outcome.originHost)) +
           L"\t" + EscapedForJournal(WhatBecameOf(outcome, told));
}

}  // namespace orvane
