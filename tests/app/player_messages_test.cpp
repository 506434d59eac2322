// What the player reads for each outcome: title, text and icon, byte for byte.
#include "app/player_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/dialogs.h"

namespace orvane {
namespace {

constexpr wchar_t kFolder[] = L"D:\\Netplay\\mednafen_p1\\";

PlayerMessage Error(const wchar_t* title, std::wstring text) {
    return {title, std::move(text), kMessageError};
}

TEST(PlayerMessages, EachDispatchOutcomeHasItsBox) {
    const std::wstring longName(40000, L'x');
    const std::wstring cut = std::wstring(100, L'x') + L"…";
    const struct {
        DispatchOutcome outcome;
        std::optional<PlayerMessage> message;
    } cases[] = {
        {{DispatchResult::Launched, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         std::nullopt},
        {{DispatchResult::LaunchedDownloadKept, kFolder, L"mednafen_p1.exe", L"host_match.bat",
          L""},
         std::nullopt},
        {{DispatchResult::NoExecutableLine, kFolder, L"", L"host_match.bat", L""},
         Error(L"Ошибка", L"Не удалось определить исполняемый файл в BAT.")},
        {{DispatchResult::ExecutableMissing, kFolder, L"mednafen_x.exe", L"host_match.bat", L""},
         Error(L"Ошибка настроек",
               L"Не найден файл mednafen_x.exe в папке:\n"
               L"D:\\Netplay\\mednafen_p1\\\nПроверьте настройки.")},
        {{DispatchResult::ExecutableMissing, kFolder, longName, L"host_match.bat", L""},
         Error(L"Ошибка настроек",
               L"Не найден файл " + cut +
                   L" в папке:\nD:\\Netplay\\mednafen_p1\\\nПроверьте настройки.")},
        {{DispatchResult::NoRomName, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Ошибка", L"Не удалось извлечь имя ROM из BAT-файла.")},
        {{DispatchResult::RomMissing, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Ошибка запуска", L"Проверьте актуальность ромов с помощью Updater.exe")},
        {{DispatchResult::PathTooLongToStart, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Ошибка", L"Не удалось запустить BAT-файл в папке:\nD:\\Netplay\\mednafen_p1\\")},
        {{DispatchResult::StartRefused, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Ошибка", L"Не удалось запустить BAT-файл в папке:\nD:\\Netplay\\mednafen_p1\\")},
        {{DispatchResult::CopyFailed, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Ошибка", L"Не удалось скопировать BAT-файл в D:\\Netplay\\mednafen_p1\\")},
        {{DispatchResult::HeldByAnotherProgram, kFolder, L"", L"host_match.bat", L""},
         Error(L"Ошибка запуска",
               L"BAT-файл host_match.bat занят другой программой (например, антивирусом), и "
               L"лаунчер не смог его прочитать. Матч не запущен.\nДождитесь окончания проверки "
               L"или закройте эту программу, затем скачайте файл из лобби ещё раз.")},
        {{DispatchResult::HeldByAnotherProgram, kFolder, L"", longName, L""},
         Error(L"Ошибка запуска",
               L"BAT-файл " + cut +
                   L" занят другой программой (например, антивирусом), и лаунчер не смог его "
                   L"прочитать. Матч не запущен.\nДождитесь окончания проверки или закройте "
                   L"эту программу, затем скачайте файл из лобби ещё раз.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome.result));
        EXPECT_EQ(MessageFor(c.outcome), c.message);
    }
}

TEST(PlayerMessages, FolderChangesAndSavesAreConfirmedOrReportedAsFailed) {
    const PlayerMessage notSaved =
        Error(L"Ошибка", L"Не удалось сохранить настройки в файл config.ini.");
    const struct {
        FolderChange change;
        FolderButton button;
        std::optional<PlayerMessage> message;
    } cases[] = {
        {FolderChange::Kept, FolderButton::Downloads, std::nullopt},
        {FolderChange::Saved, FolderButton::Downloads,
         PlayerMessage{L"Инфо", L"Папка загрузок изменена на:\nE:\\Новая\\", kMessageInformation}},
        {FolderChange::Saved, FolderButton::P1,
         PlayerMessage{L"Инфо", L"Папка mednafen_p1 изменена на:\nE:\\Новая\\",
                       kMessageInformation}},
        {FolderChange::Saved, FolderButton::P2,
         PlayerMessage{L"Инфо", L"Папка mednafen_p2 изменена на:\nE:\\Новая\\",
                       kMessageInformation}},
        {FolderChange::NotSaved, FolderButton::P2, notSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        EXPECT_EQ(MessageFor(c.change, c.button, L"E:\\Новая\\"), c.message);
    }
    EXPECT_EQ(SaveMessage(true),
              (PlayerMessage{L"Настройки", L"Настройки сохранены", kMessageInformation}));
    EXPECT_EQ(SaveMessage(false), notSaved);
    EXPECT_EQ(NoWindowMessage(), Error(L"Ошибка", L"Не удалось открыть окно программы."));
}

}  // namespace
}  // namespace orvane
