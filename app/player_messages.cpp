#include "app/player_messages.h"

#include "runtime/dialogs.h"
#include "runtime/shortened_text.h"

namespace orvane {

namespace {

PlayerMessage Error(std::wstring_view title, std::wstring text) {
    return {std::wstring(title), std::move(text), kMessageError};
}

// The box's buttons, as MessageBoxW takes them.
constexpr unsigned kYesNoButtons = 4;       // MB_YESNO
constexpr unsigned kSecondIsDefault = 256;  // MB_DEFBUTTON2

// " (источник: <host>)", or nothing when the note named no host.
std::wstring SourceInParentheses(std::wstring_view host) {
    return host.empty() ? std::wstring() : L" (источник: " + ShortenedForMessage(host) + L")";
}

PlayerMessage StartError(std::wstring_view emulatorFolder) {
    return Error(L"Ошибка",
                 L"Не удалось запустить BAT-файл в папке:\n" + ShortenedForMessage(emulatorFolder));
}

std::wstring_view ConfirmationLead(FolderButton button) {
    switch (button) {
        case FolderButton::Downloads:
            return L"Папка загрузок изменена на:\n";
        case FolderButton::P1:
            return L"Папка mednafen_p1 изменена на:\n";
        case FolderButton::P2:
            return L"Папка mednafen_p2 изменена на:\n";
    }
    return {};
}

}  // namespace

std::optional<PlayerMessage> MessageFor(const DispatchOutcome& outcome) {
    // Names from the file or the settings may be of any length; a box shows them cut.
    switch (outcome.result) {
        case DispatchResult::Launched:
        case DispatchResult::LaunchedDownloadKept:
            return std::nullopt;
        case DispatchResult::NoExecutableLine:
            return Error(L"Ошибка", L"Не удалось определить исполняемый файл в BAT.");
        case DispatchResult::ExecutableMissing:
            return Error(L"Ошибка настроек",
                         L"Не найден файл " + ShortenedForMessage(outcome.executable) +
                             L" в папке:\n" + ShortenedForMessage(outcome.emulatorFolder) +
                             L"\nПроверьте настройки.");
        case DispatchResult::NoRomName:
            return Error(L"Ошибка", L"Не удалось извлечь имя ROM из BAT-файла.");
        case DispatchResult::RomMissing:
            return Error(L"Ошибка запуска", L"Проверьте актуальность ромов с помощью Updater.exe");
        case DispatchResult::PathTooLongToStart:
        case DispatchResult::StartRefused:
            return StartError(outcome.emulatorFolder);
        case DispatchResult::CopyFailed:
            return Error(L"Ошибка", L"Не удалось скопировать BAT-файл в " +
                                        ShortenedForMessage(outcome.emulatorFolder));
        case DispatchResult::HeldByAnotherProgram:
        case DispatchResult::ChangedUnderItsName:
            return Error(L"Ошибка запуска",
                         L"BAT-файл " + ShortenedForMessage(outcome.fileName) +
                             L" занят другой программой (например, антивирусом), и лаунчер не "
                             L"смог его прочитать. Матч не запущен.\nДождитесь окончания "
                             L"проверки или закройте эту программу, затем скачайте файл из "
                             L"лобби ещё раз.");
        case DispatchResult::ForeignOrigin:
            return Error(
                L"Файл не из лобби",
                L"BAT-файл " + ShortenedForMessage(outcome.fileName) +
                    L" скачан не с сайта лобби (источник: " +
                    (outcome.originHost.empty() ? std::wstring(L"неизвестен")
                                                : ShortenedForMessage(outcome.originHost)) +
                    L"), поэтому лаунчер его не запустил.\nЕсли вы не скачивали этот "
                    L"файл сами, удалите его. Матчи скачивайте только в лобби.");
        case DispatchResult::Unreadable:
            return Error(L"Ошибка запуска",
                         L"Лаунчер не смог прочитать BAT-файл " +
                             ShortenedForMessage(outcome.fileName) +
                             L": доступ к нему запрещён или файл удаляется. Матч не "
                             L"запущен.\nЕсли файл проверяет антивирус, дождитесь окончания "
                             L"проверки, затем скачайте файл из лобби ещё раз.");
        case DispatchResult::ClosedBeforeLaunch:
            return std::nullopt;  // the launcher is closing: the journal has it
        case DispatchResult::PercentNameInPlace:
            return Error(L"Ошибка запуска",
                         L"Имя BAT-файла " + ShortenedForMessage(outcome.fileName) +
                             L" содержит знак «%», а папка загрузок — это папка эмулятора, поэтому "
                             L"запустить его на месте нельзя.\nВыберите в «Настройках» "
                             L"отдельную папку загрузок и скачайте матч ещё раз.");
        case DispatchResult::RestrictedZone:
            return Error(L"Опасный сайт",
                         L"BAT-файл " + ShortenedForMessage(outcome.fileName) +
                             L" скачан с сайта, который Windows относит к опасным" +
                             SourceInParentheses(outcome.originHost) +
                             L", поэтому лаунчер его не запустил.\nЕсли это сайт лобби, уберите "
                             L"его из зоны «Опасные сайты» в свойствах браузера Windows "
                             L"(вкладка «Безопасность») и скачайте матч ещё раз. Если вы не "
                             L"скачивали этот файл сами, удалите его.");
        case DispatchResult::OriginNotConfirmed:
            return std::nullopt;  // the player said so, or let the question go
    }
    return std::nullopt;
}

PlayerMessage UnrecordedOriginQuestion(std::wstring_view fileName) {
    return {L"Запустить матч?",
            L"Браузер не записал, откуда скачан BAT-файл " + ShortenedForMessage(fileName) +
                L": так бывает, если его скачали в приватном окне, если страница создала его "
                L"сама или если его адрес очень длинный.\nЗапускайте его, только если вы сами "
                L"скачали его в лобби прямо сейчас. Иначе нажмите «Нет»: файл останется в папке "
                L"загрузок. Без ответа окно закроется через минуту, и файл не будет "
                L"запущен.\nЗапустить матч?",
            kMessageWarning, MessageButtons::YesNoDefaultNo};
}

std::optional<PlayerMessage> MessageFor(FolderChange change, FolderButton button,
                                        std::wstring_view newFolder) {
    switch (change) {
        case FolderChange::Kept:
            return std::nullopt;
        case FolderChange::Saved:
            return PlayerMessage{L"Инфо", std::wstring(ConfirmationLead(button)).append(newFolder),
                                 kMessageInformation};
        case FolderChange::NotSaved:
            return SaveMessage(false);
    }
    return std::nullopt;
}

PlayerMessage SaveMessage(bool saved) {
    // Telling the player "saved" when the file could not be written would be a lie: the
    // values then hold only until the program ends.
    if (saved)
        return {L"Настройки", L"Настройки сохранены", kMessageInformation};
    return Error(L"Ошибка", L"Не удалось сохранить настройки в файл config.ini.");
}

PlayerMessage SettingsUnreadableMessage() {
    return Error(L"Ошибка настроек",
                 L"Не удалось прочитать файл config.ini: он занят другой программой или "
                 L"недоступен. Файл оставлен как есть; до выхода лаунчер работает с "
                 L"настройками по умолчанию.");
}

PlayerMessage NoDownloadsFolderMessage() {
    return Error(L"Ошибка", L"Не удалось определить папку загрузок.");
}

PlayerMessage NoWindowMessage() {
    return Error(L"Ошибка", L"Не удалось открыть окно программы.");
}

unsigned MessageBoxFlags(const PlayerMessage& message) {
    switch (message.buttons) {
        case MessageButtons::Ok:
            break;
        case MessageButtons::YesNoDefaultNo:
            return message.icon | kYesNoButtons | kSecondIsDefault;
    }
    return message.icon;
}

void Tell(const PlayerMessage& message) {
    (void)ShowMessage(message.title, message.text, MessageBoxFlags(message));
}

}  // namespace orvane
