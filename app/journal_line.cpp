#include "app/journal_line.h"

#include <cstdlib>

namespace orvane {

namespace {

bool BreaksTheLine(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The number with at least `digits` digits.
std::wstring Padded(long long number, int digits) {
    std::wstring text;
    for (unsigned long long rest = static_cast<unsigned long long>(std::llabs(number));
         rest > 0 || digits > 0; rest /= 10, --digits) {
        text.insert(text.begin(), static_cast<wchar_t>(L'0' + rest % 10));
    }
    return number < 0 ? L"-" + text : text;
}

std::wstring WhatBecameOf(const DispatchOutcome& outcome,
                          const std::optional<PlayerMessage>& told) {
    switch (outcome.result) {
        case DispatchResult::Launched:
            return L"запущен в " + outcome.emulatorFolder;
        case DispatchResult::LaunchedDownloadKept:
            return L"запущен в " + outcome.emulatorFolder + L"; скачанный файл оставлен";
        case DispatchResult::ForeignOrigin:
            return L"отказано: файл не из лобби (источник: " +
                   (outcome.originHost.empty() ? std::wstring(L"неизвестен") : outcome.originHost) +
                   L")";
        case DispatchResult::HeldByAnotherProgram:
            return L"занят другой программой";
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
    const int offset = std::abs(time.offsetMinutes);
    return Padded(time.year, 4) + L"-" + Padded(time.month, 2) + L"-" + Padded(time.day, 2) + L"T" +
           Padded(time.hour, 2) + L":" + Padded(time.minute, 2) + L":" + Padded(time.second, 2) +
           (time.offsetMinutes < 0 ? L"-" : L"+") + Padded(offset / 60, 2) + L":" +
           Padded(offset % 60, 2);
}

std::wstring JournalLine(const LocalTime& time, const DispatchOutcome& outcome,
                         const std::optional<PlayerMessage>& told) {
    return Iso8601(time) + L"\t" + EscapedForJournal(outcome.fileName) + L"\t" +
           (outcome.originHost.empty() ? std::wstring(L"unknown")
                                       : EscapedForJournal(outcome.originHost)) +
           L"\t" + EscapedForJournal(WhatBecameOf(outcome, told));
}

}  // namespace orvane
