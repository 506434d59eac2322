// The real launcher and its config.ini under the hands of other programs: a file held open
// as the launcher starts, and replacement files left by a run that ended in a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shell_fixture.h"
#include "tests/support/known_folder.h"

namespace orvane::test {
namespace {

constexpr ControlId kSettingsButton = ControlId::SettingsButton;
constexpr ControlId kOpenBrowserBox = ControlId::OpenBrowserCheckBox;
constexpr ControlId kCheckRomBox = ControlId::CheckRomCheckBox;
constexpr ControlId kSaveButton = ControlId::SaveButton;

// A launcher whose settings differ from every default, with a user profile of its own whose
// Downloads folder exists (and is the one Windows knows), so that the defaults would show at
// once if the file were lost.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolder(ProfileDownloads());
        MakeFolder(shell_.Program());
        WriteBytes(shell_.SettingsFile(), stored_);
    }

    bool Start() { return shell_.Start({{L"USERPROFILE", Profile()}}); }

    std::wstring Profile() const { return shell_.Root() / L"profile"; }
    std::wstring ProfileDownloads() const { return Profile() + L"\\Downloads\\"; }

    // The main window once its controls are there, or nullptr.
    HWND ReadyWindow() {
        HWND window = shell_.Launcher().MainWindow();
        if (!window || !WaitUntil([&] { return IsShown(ControlOf(window, kSettingsButton)); }))
            return nullptr;
        return window;
    }

    // Opens the settings view, presses Save and answers the confirmation.
    void Save(HWND window) {
        Click(ControlOf(window, kSettingsButton));
        ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, kSaveButton)); }));
        Click(ControlOf(window, kSaveButton));
        const auto box = WaitForMessageBox(shell_.Launcher().ProcessId());
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, L"Настройки сохранены");
        PressOk(box->window);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
    }

    void CloseAndExpectExit(HWND window) {
        PostClose(window);
        EXPECT_EQ(shell_.Launcher().WaitForExit(), std::optional<DWORD>(0));
    }

    // Folder entries whose name ends in ".tmp".
    std::vector<std::wstring> TemporaryFiles() const {
        std::vector<std::wstring> found;
        for (const std::wstring& name : FolderEntries(shell_.Program())) {
            if (name.size() > 4 && name.substr(name.size() - 4) == L".tmp")
                found.push_back(name);
        }
        return found;
    }

    ShellFixture shell_;
    const DownloadsKnownFolder known_{ProfileDownloads()};
    const std::string stored_ = SettingsFileText(shell_.Downloads(), shell_.Root() / L"Emu One\\",
                                                 shell_.Root() / L"Emu Two\\", "0", "-7");
};

// A sync client or virus scanner that holds config.ini as the launcher starts with Windows
// must not cost the player the folders and flags.
TEST_F(SettingsFileTest, FileHeldBrieflyAtStartIsReadWhenReleased) {
    for (const DWORD holdMs : {100u, 800u, 1500u}) {
        SCOPED_TRACE(holdMs);
        UniqueFile holder(::CreateFileW(shell_.SettingsFile().c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        ASSERT_TRUE(Start());
        ::Sleep(holdMs);
        holder.reset();

        HWND window = ReadyWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(WaitForMessageBox(shell_.Launcher().ProcessId(), 300).has_value());
        EXPECT_NE(WindowText(ControlOf(window, 0)).find(shell_.Downloads()), std::wstring::npos);
        EXPECT_EQ(CheckState(ControlOf(window, kOpenBrowserBox)), 0);
        EXPECT_EQ(CheckState(ControlOf(window, kCheckRomBox)), 1);
        CloseAndExpectExit(window);

        EXPECT_EQ(ReadBytes(shell_.SettingsFile()), stored_);
        EXPECT_TRUE(TemporaryFiles().empty());
        EXPECT_EQ(StandInRecord(shell_.StandInCmd()), "");  // the page stays closed, as stored
    }
}

// Held past the wait: the player is told, the launcher runs on the start values, and the
// file is left as it is until the player saves.
TEST_F(SettingsFileTest, FileHeldLongerIsLeftAsItIsAndThePlayerIsTold) {
    UniqueFile holder(::CreateFileW(shell_.SettingsFile().c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    const ULONGLONG started = ::GetTickCount64();
    ASSERT_TRUE(Start());

    const auto box = WaitForMessageBox(shell_.Launcher().ProcessId(), 20000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Ошибка настроек");
    EXPECT_EQ(box->text,
              L"Не удалось прочитать файл config.ini: он занят другой программой или "
              L"недоступен. Файл оставлен как есть; до выхода лаунчер работает с настройками "
              L"по умолчанию.");
    EXPECT_EQ(ShownIcon(*box), 16);
    EXPECT_EQ(box->owner, nullptr);
    const ULONGLONG heldMs = ::GetTickCount64() - started;
    if (heldMs < 4000)
        ::Sleep(static_cast<DWORD>(4000 - heldMs));
    holder.reset();
    EXPECT_EQ(ReadBytes(shell_.SettingsFile()), stored_);
    PressOk(box->window);

    HWND window = ReadyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(WindowText(ControlOf(window, 0)).find(ProfileDownloads()), std::wstring::npos);
    EXPECT_EQ(CheckState(ControlOf(window, kOpenBrowserBox)), 1);
    EXPECT_EQ(CheckState(ControlOf(window, kCheckRomBox)), 1);
    EXPECT_EQ(ReadBytes(shell_.SettingsFile()), stored_);
    EXPECT_TRUE(TemporaryFiles().empty());

    // Save, pressed by the player, writes what the launcher now holds.
    Save(window);
    EXPECT_EQ(ReadBytes(shell_.SettingsFile()),
              SettingsFileText(ProfileDownloads(), shell_.Program() + L"mednafen_p1\\",
                               shell_.Program() + L"mednafen_p2\\", "1", "1"));
    CloseAndExpectExit(window);
}

// A launcher killed in the middle of a save leaves its replacement file; the next save
// removes it and nothing else.
TEST_F(SettingsFileTest, ReplacementLeftByAKilledRunIsGoneAfterTheNextSave) {
    ASSERT_TRUE(Start());
    ASSERT_NE(ReadyWindow(), nullptr);
    const DWORD killedId = shell_.Launcher().ProcessId();
    shell_.Launcher().Kill();

    const std::wstring leftover = L"config.ini." + std::to_wstring(killedId) + L"-0.tmp";
    const std::vector<std::wstring> othersFiles = {L"config.ini.tmp", L"config.ini.abc-1.tmp"};
    WriteBytes(shell_.Program() + leftover, "DownloadsFolder = half written");
    for (const std::wstring& name : othersFiles)
        WriteBytes(shell_.Program() + name, "not ours");

    ASSERT_TRUE(Start());
    HWND window = ReadyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(FileExists(shell_.Program() + leftover)) << "only a save clears up";
    Save(window);

    EXPECT_FALSE(FileExists(shell_.Program() + leftover));
    for (const std::wstring& name : othersFiles)
        EXPECT_EQ(ReadBytes(shell_.Program() + name), "not ours");
    // Save stores the boxes as 1 or 0.
    EXPECT_EQ(ReadBytes(shell_.SettingsFile()),
              SettingsFileText(shell_.Downloads(), shell_.Root() / L"Emu One\\",
                               shell_.Root() / L"Emu Two\\", "0", "1"));
    CloseAndExpectExit(window);
}

}  // namespace
}  // namespace orvane::test
