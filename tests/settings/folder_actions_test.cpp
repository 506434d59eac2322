// The folder buttons' logic with a scripted chooser in place of the folder dialog: what each
// asks, what it stores and saves, and the outcome it reports. The real dialog is driven in
// the dialog tests, and the boxes that tell the outcome end to end.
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

namespace orvane {
namespace {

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
    std::wstring Settings::*field;
};

const Button kButtons[] = {
    {"downloads", L"Выберите папку загрузок браузера:", &Settings::DownloadsFolder},
    {"p1", L"Выберите папку mednafen_p1 (где лежит mednafen_p1.exe и games):", &Settings::P1Folder},
    {"p2", L"Выберите папку mednafen_p2 (где лежит mednafen_p2.exe и games):", &Settings::P2Folder},
};

// Runs the button's action.
FolderChange Press(const Button& button, Settings& settings, const FolderChooser& chooser) {
    if (button.field == &Settings::DownloadsFolder)
        return ChangeDownloadsFolder(settings, chooser);
    const EmulatorCopy copy =
        button.field == &Settings::P1Folder ? EmulatorCopy::P1 : EmulatorCopy::P2;
    return ChangeEmulatorFolder(settings, copy, chooser);
}

TEST_F(FolderActionsTest, ANewFolderIsStoredAndSaved) {
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        settings_ = {downloads_, p1_, p2_, 0, 1};
        const std::wstring typed = other_.substr(0, other_.size() - 1);  // no trailing "\"
        ScriptedChooser chooser({typed});
        EXPECT_EQ(Press(button, settings_, chooser.Chooser()), FolderChange::Saved);
        // The dialog starts at the folder set now.
        const std::wstring before = button.field == &Settings::DownloadsFolder ? downloads_
                                    : button.field == &Settings::P1Folder      ? p1_
                                                                               : p2_;
        const std::vector<ScriptedChooser::Request> asked{{button.prompt, before}};
        EXPECT_EQ(chooser.Requests(), asked);
        EXPECT_EQ(settings_.*button.field, other_);
        EXPECT_EQ(test::ReadBytes(ConfigFile()), Saved(settings_));
    }
}

// Cancelling, taking the folder already set, or naming a folder that does not exist stores
// and saves nothing. Letter case alone counts as a change.
TEST_F(FolderActionsTest, OnlyAnotherExistingFolderIsAChange) {
    const std::string file = Saved(settings_) + "; kept while nothing is saved\r\n";
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        const std::wstring current = settings_.*button.field;
        for (const std::wstring& answer : {std::wstring(), current, work_ / L"missing\\"}) {
            SCOPED_TRACE(testing::PrintToString(answer));
            test::WriteBytes(ConfigFile(), file);
            ScriptedChooser chooser({answer});
            EXPECT_EQ(Press(button, settings_, chooser.Chooser()), FolderChange::Kept);
            EXPECT_EQ(settings_.*button.field, current);
            EXPECT_EQ(test::ReadBytes(ConfigFile()), file);
        }
    }

    // Stored in other letter case than the folder has on disk.
    const std::wstring upper = work_ / L"MEDNAFEN_P2\\";
    settings_.P2Folder = upper;
    ScriptedChooser chooser({p2_});
    EXPECT_EQ(ChangeEmulatorFolder(settings_, EmulatorCopy::P2, chooser.Chooser()),
              FolderChange::Saved);
    EXPECT_EQ(settings_.P2Folder, p2_);
    EXPECT_EQ(test::ReadBytes(ConfigFile()), Saved(settings_));
}

// A folder change whose config.ini cannot be written says so; the new folder still holds.
TEST_F(FolderActionsTest, AFailedSaveIsReportedAndTheFolderHoldsUntilExit) {
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        settings_ = {downloads_, p1_, p2_, 0, 1};
        const std::string old = Saved(settings_);
        test::WriteBytes(ConfigFile(), old);
        ASSERT_TRUE(::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_READONLY));

        ScriptedChooser chooser({other_});
        const FolderChange change = Press(button, settings_, chooser.Chooser());
        ASSERT_TRUE(::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_NORMAL));

        EXPECT_EQ(change, FolderChange::NotSaved);
        EXPECT_EQ(settings_.*button.field, other_);
        EXPECT_EQ(test::ReadBytes(ConfigFile()), old);
    }
}

}  // namespace
}  // namespace orvane
