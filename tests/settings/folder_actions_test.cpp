// The folder buttons' logic with a scripted chooser in place of the folder dialog: what each
// asks, what it stores and saves, what it tells the user, and when the caller's follow-up
// runs. The real dialog is driven in the dialog tests and end to end.
#include "settings/folder_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "settings/emulator_copies.h"
#include "settings/settings.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/settings_file.h"
#include "tests/support/scripted_chooser.h"
#include "tests/support/window_driver.h"

namespace orvane {
namespace {

using test::MessageBoxInfo;
using test::ScriptedChooser;

// Each test runs in a fresh current folder, where config.ini is written.
class FolderActionsTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const std::wstring& folder : {downloads_, p1_, p2_, other_})
            test::MakeFolder(folder);
        settings_ = {downloads_, p1_, p2_, 0, 1};
    }

    std::wstring ConfigFile() const { return work_ / L"config.ini"; }

    // config.ini as a save writes it.
    std::string Saved(const Settings& s) const {
        return test::SettingsFileText(s.DownloadsFolder, s.P1Folder, s.P2Folder, "0", "1");
    }

    test::TempFolder work_;
    const test::CurrentFolderScope current_{work_.Path()};
    const std::wstring downloads_ = work_ / L"Downloads\\";
    const std::wstring p1_ = work_ / L"mednafen_p1\\";
    const std::wstring p2_ = work_ / L"mednafen_p2\\";
    const std::wstring other_ = work_ / L"Другая папка\\";
    Settings settings_;
};

struct Button {
    const char* name;
    const wchar_t* prompt;
    const wchar_t* confirmation;
    std::wstring Settings::*field;
};

const Button kButtons[] = {
    {"downloads", L"Выберите папку загрузок браузера:", L"Папка загрузок изменена на:\n",
     &Settings::DownloadsFolder},
    {"p1", L"Выберите папку mednafen_p1 (где лежит mednafen_p1.exe и games):",
     L"Папка mednafen_p1 изменена на:\n", &Settings::P1Folder},
    {"p2", L"Выберите папку mednafen_p2 (где лежит mednafen_p2.exe и games):",
     L"Папка mednafen_p2 изменена на:\n", &Settings::P2Folder},
};

// What pressing a button came to.
struct Pressed {
    FolderChange change = FolderChange::Kept;
    std::vector<MessageBoxInfo> boxes;   // the messages shown, each answered with OK
    std::vector<std::wstring> followed;  // what the downloads button's follow-up saw
};

// Runs the button's action, answering its messages.
Pressed Press(const Button& button, Settings& settings, const FolderChooser& chooser) {
    Pressed pressed;
    test::MessageBoxAnswerer answerer;
    if (button.field == &Settings::DownloadsFolder) {
        pressed.change = ChangeDownloadsFolder(settings, chooser, [&](const std::wstring& folder) {
            pressed.followed.push_back(folder);
        });
    } else {
        const EmulatorCopy copy =
            button.field == &Settings::P1Folder ? EmulatorCopy::P1 : EmulatorCopy::P2;
        pressed.change = ChangeEmulatorFolder(settings, copy, chooser);
    }
    pressed.boxes = answerer.Seen();
    return pressed;
}

TEST_F(FolderActionsTest, ANewFolderIsStoredSavedAndConfirmed) {
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        settings_ = {downloads_, p1_, p2_, 0, 1};
        const std::wstring typed = other_.substr(0, other_.size() - 1);  // no trailing "\"
        ScriptedChooser chooser({typed});
        const Pressed pressed = Press(button, settings_, chooser.Chooser());
        EXPECT_EQ(pressed.change, FolderChange::Saved);
        // The dialog starts at the folder set now.
        const std::wstring before = button.field == &Settings::DownloadsFolder ? downloads_
                                    : button.field == &Settings::P1Folder      ? p1_
                                                                               : p2_;
        const std::vector<ScriptedChooser::Request> asked{{button.prompt, before}};
        EXPECT_EQ(chooser.Requests(), asked);
        EXPECT_EQ(settings_.*button.field, other_);
        EXPECT_EQ(test::ReadBytes(ConfigFile()), Saved(settings_));
        ASSERT_EQ(pressed.boxes.size(), 1u);
        EXPECT_EQ(pressed.boxes[0].title, L"Инфо");
        EXPECT_EQ(pressed.boxes[0].text, button.confirmation + other_);
        EXPECT_EQ(pressed.boxes[0].icon, 64);
        if (button.field == &Settings::DownloadsFolder) {
            EXPECT_EQ(pressed.followed, std::vector<std::wstring>{other_});
        }
    }
}

// Cancelling, taking the folder already set, or naming a folder that does not exist stores,
// saves and shows nothing. Letter case alone counts as a change.
TEST_F(FolderActionsTest, OnlyAnotherExistingFolderIsAChange) {
    const std::string file = Saved(settings_) + "; kept while nothing is saved\r\n";
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        const std::wstring current = settings_.*button.field;
        for (const std::wstring& answer : {std::wstring(), current, work_ / L"missing\\"}) {
            SCOPED_TRACE(testing::PrintToString(answer));
            test::WriteBytes(ConfigFile(), file);
            ScriptedChooser chooser({answer});
            const Pressed pressed = Press(button, settings_, chooser.Chooser());
            EXPECT_EQ(pressed.change, FolderChange::Kept);
            EXPECT_EQ(settings_.*button.field, current);
            EXPECT_EQ(test::ReadBytes(ConfigFile()), file);
            EXPECT_TRUE(pressed.followed.empty());
            EXPECT_TRUE(pressed.boxes.empty());
        }
    }

    // Stored in other letter case than the folder has on disk.
    const std::wstring upper = work_ / L"MEDNAFEN_P2\\";
    settings_.P2Folder = upper;
    ScriptedChooser chooser({p2_});
    test::MessageBoxAnswerer answerer;
    EXPECT_EQ(ChangeEmulatorFolder(settings_, EmulatorCopy::P2, chooser.Chooser()),
              FolderChange::Saved);
    EXPECT_EQ(settings_.P2Folder, p2_);
    EXPECT_EQ(test::ReadBytes(ConfigFile()), Saved(settings_));
}

// A folder change whose config.ini cannot be written says so as the Save button does, and
// confirms nothing; the new folder still holds, and the downloads watch still follows it.
TEST_F(FolderActionsTest, AFailedSaveIsReportedAndTheFolderHoldsUntilExit) {
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        settings_ = {downloads_, p1_, p2_, 0, 1};
        const std::string old = Saved(settings_);
        test::WriteBytes(ConfigFile(), old);
        ASSERT_TRUE(::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_READONLY));

        ScriptedChooser chooser({other_});
        const Pressed pressed = Press(button, settings_, chooser.Chooser());
        ASSERT_TRUE(::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_NORMAL));

        EXPECT_EQ(pressed.change, FolderChange::NotSaved);
        EXPECT_EQ(settings_.*button.field, other_);
        EXPECT_EQ(test::ReadBytes(ConfigFile()), old);
        ASSERT_EQ(pressed.boxes.size(), 1u);
        EXPECT_EQ(pressed.boxes[0].title, L"Ошибка");
        EXPECT_EQ(pressed.boxes[0].text, L"Не удалось сохранить настройки в файл config.ini.");
        EXPECT_EQ(pressed.boxes[0].icon, 16);
        if (button.field == &Settings::DownloadsFolder) {
            EXPECT_EQ(pressed.followed, std::vector<std::wstring>{other_});
        }
    }
}

}  // namespace
}  // namespace orvane
