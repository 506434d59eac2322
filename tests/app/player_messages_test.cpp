// What the player reads for each outcome: title, text and icon, byte for byte.
#include "app/player_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/dialogs.h"

namespace orvane {
namespace {

// The folder ends in a backslash and is put into the boxes exactly as given, so the expected texts
// show that backslash right before the following line break or the end of the text.
constexpr wchar_t kFolder[] = L"D:\\Netplay\\mednafen_p1\\";

// Builds an expected box with the error icon. The title is a C string and the text is moved in, so
// the cases below can join a cut name into the text.
PlayerMessage Error(const wchar_t* title, std::wstring text) {
    return {title, std::move(text), kMessageError};
}

// Each case pairs one dispatch outcome with the box MessageFor should give for it; std::nullopt
// means no box at all. The first four strings of an outcome are the folder, the executable, the
// BAT name and the recorded source, which only the origin boxes quote.
TEST(PlayerMessages, EachDispatchOutcomeHasItsBox) {
    // The name is far longer than any box can show, so the executable-missing and
    // held-by-another-program cases check that a name is cut before it is placed in the text.
    const std::wstring longName(40000, L'x');
    // The expected form of the cut name: the first 100 characters followed by one ellipsis
    // character, whatever the length of the name.
    const std::wstring cut = std::wstring(100, L'x') + L"…";
    // Cases are a local aggregate so that each expected message sits next to its outcome.
    const struct {
        DispatchOutcome outcome;
        // Launched, LaunchedDownloadKept and OriginNotConfirmed expect no value, so MessageFor
        // shows nothing for them.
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
        {{DispatchResult::ForeignOrigin, kFolder, L"mednafen_p1.exe", L"host_match.bat",
          L"attacker.test"},
         Error(L"Файл не из лобби",
               L"BAT-файл host_match.bat скачан не с сайта лобби (источник: attacker.test), "
               L"поэтому лаунчер его не запустил.\nЕсли вы не скачивали этот файл сами, "
               L"удалите его. Матчи скачивайте только в лобби.")},
        // A note that could not be read names no source.
        {{DispatchResult::ForeignOrigin, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Файл не из лобби",
               L"BAT-файл host_match.bat скачан не с сайта лобби (источник: неизвестен), "
               L"поэтому лаунчер его не запустил.\nЕсли вы не скачивали этот файл сами, "
               L"удалите его. Матчи скачивайте только в лобби.")},
        // The lobby's own host may be among the restricted sites: the box must not call it
        // another site.
        {{DispatchResult::RestrictedZone, kFolder, L"mednafen_p1.exe", L"host_match.bat",
          L"lobby.example.org"},
         Error(L"Опасный сайт",
               L"BAT-файл host_match.bat скачан с сайта, который Windows относит к опасным "
               L"(источник: lobby.example.org), поэтому лаунчер его не запустил.\nЕсли это "
               L"сайт лобби, уберите его из зоны «Опасные сайты» в свойствах браузера Windows "
               L"(вкладка «Безопасность») и скачайте матч ещё раз. Если вы не скачивали этот "
               L"файл сами, удалите его.")},
        {{DispatchResult::RestrictedZone, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         Error(L"Опасный сайт",
               L"BAT-файл host_match.bat скачан с сайта, который Windows относит к опасным, "
               L"поэтому лаунчер его не запустил.\nЕсли это сайт лобби, уберите его из зоны "
               L"«Опасные сайты» в свойствах браузера Windows (вкладка «Безопасность») и "
               L"скачайте матч ещё раз. Если вы не скачивали этот файл сами, удалите его.")},
        {{DispatchResult::OriginNotConfirmed, kFolder, L"mednafen_p1.exe", L"host_match.bat", L""},
         std::nullopt},
    };
    // Every case runs even when an earlier one fails, because the checks below use EXPECT and not
    // ASSERT.
    for (const auto& c : cases) {
        // The trace is only the number of the result. Two cases with the same result, such as the
        // short and the long executable name, are told apart by the printed text that differs.
        SCOPED_TRACE(static_cast<int>(c.outcome.result));
        // Two optionals are equal only when both are empty, or both hold a PlayerMessage equal in
        // title, text and icon. That makes this the byte-for-byte check.
        EXPECT_EQ(MessageFor(c.outcome), c.message);
    }
}

// A file whose note records no address is started only on the player's word: the question
// has Yes and No, and No is what Enter answers.
TEST(PlayerMessages, TheQuestionForAFileOfUnrecordedOriginDefaultsToNo) {
    // The question is built from the BAT name alone; no folder or source is passed in.
    const PlayerMessage question = UnrecordedOriginQuestion(L"host_match.bat");
    // Besides the text, the expected value names the warning icon and YesNoDefaultNo. Equality
    // therefore also fails if the buttons or the default answer change.
    EXPECT_EQ(question,
              (PlayerMessage{L"Запустить матч?",
                             L"Браузер не записал, откуда скачан BAT-файл host_match.bat: так "
                             L"бывает, если его скачали в приватном окне, если страница создала "
                             L"его сама или если его адрес очень длинный.\nЗапускайте его, "
                             L"только если вы сами скачали его в лобби прямо сейчас. Иначе "
                             L"нажмите «Нет»: файл останется в папке загрузок. Без ответа окно "
                             L"закроется через минуту, и файл не будет запущен.\nЗапустить матч?",
                             kMessageWarning, MessageButtons::YesNoDefaultNo}));
    // These are literal bit values rather than header constants, so the test pins the exact flags
    // MessageBoxFlags hands to the box.
    constexpr unsigned kYesNo = 4;
    constexpr unsigned kSecondButtonDefault = 256;
    // For the question, MessageBoxFlags must combine the icon, the Yes/No buttons and the
    // second-button default as a plain OR, with no other bits set.
    EXPECT_EQ(MessageBoxFlags(question), kMessageWarning | kYesNo | kSecondButtonDefault);
    // A message built with no buttons named comes out as its icon flag alone, so the default
    // buttons add no bits.
    EXPECT_EQ(MessageBoxFlags(SaveMessage(false)), kMessageError);

    // Reuses the 40000-character name to check that the question cuts it as the dispatch boxes do.
    const std::wstring longName(40000, L'x');
    // The colon must follow the ellipsis directly. This shows that the name is cut before it is
    // placed, and that the text after it is kept.
    EXPECT_NE(UnrecordedOriginQuestion(longName).text.find(std::wstring(100, L'x') + L"…:"),
              std::wstring::npos);
}

TEST(PlayerMessages, FolderChangesAndSavesAreConfirmedOrReportedAsFailed) {
    // The failed-save box is shared: a folder change that could not be saved and
    // SaveMessage(false) must show the same title, text and icon.
    const PlayerMessage notSaved =
        Error(L"Ошибка", L"Не удалось сохранить настройки в файл config.ini.");
    // Each case pairs a folder change and the button that asked for it with the expected box;
    // std::nullopt means nothing is shown.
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
    // A Kept change expects no box, whichever button was used.
    for (const auto& c : cases) {
        // The trace names only the button, which is enough here because no two cases share a
        // button and a change.
        SCOPED_TRACE(static_cast<int>(c.button));
        // The new path has a Cyrillic folder and a trailing backslash, and it must appear
        // unchanged after the line break.
        EXPECT_EQ(MessageFor(c.change, c.button, L"E:\\Новая\\"), c.message);
    }
    EXPECT_EQ(SaveMessage(true),
              (PlayerMessage{L"Настройки", L"Настройки сохранены", kMessageInformation}));
    EXPECT_EQ(SaveMessage(false), notSaved);
    // A failure to open the main window has its own fixed error box.
    EXPECT_EQ(NoWindowMessage(), Error(L"Ошибка", L"Не удалось открыть окно программы."));
}

}  // namespace
}  // namespace orvane
