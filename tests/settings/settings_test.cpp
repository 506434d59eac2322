/*
 * Drives LoadSettings, SaveSettings and DefaultDownloadsFolder against a real config.ini in a
 * temporary current folder. A scripted chooser answers any folder question, and a lambda supplies
 * the Downloads known folder. The fixture points USERPROFILE at a private profile that holds a
 * Downloads folder and restores the variable after each test, so cases can unset the profile or
 * remove its Downloads folder. The tests check what is read, which defaults fill the gaps, when
 * the file is rewritten or left byte for byte, which questions are asked, and that a refused write
 * keeps the old file.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/scripted_chooser.h"
#include "tests/support/settings_file.h"

namespace orvane {
namespace {

using test::FolderEntries;
using test::ReadBytes;
using test::SettingsFileText;
using test::TempFolder;
using test::WriteBytes;

constexpr wchar_t kProgramFolder[] = L"C:\\Launcher\\";

// Wide paths are narrowed to UTF-8 so they can be spliced into the bytes written as config.ini.
std::string Utf8(const std::wstring& text) {
    return ToUtf8(text);
}

// Each test runs in a fresh current folder, as the launcher keeps config.ini in its own,
// with a user profile of its own.
class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The old value is kept first, as nullopt when the variable was unset, so TearDown can
        // restore or delete it.
        oldProfile_ = Environment(L"USERPROFILE");

        // The profile lives under the temporary work folder, so its Downloads folder is made fresh
        // for each test and removed with the work folder.
        profile_ = work_ / L"Profile";
        downloads_ = profile_ + L"\\Downloads\\";
        test::MakeFolder(downloads_);
        ::SetEnvironmentVariableW(L"USERPROFILE", profile_.c_str());
    }

    // Passing nullptr deletes the variable, which restores a value that was absent before the
    // test.
    void TearDown() override {
        ::SetEnvironmentVariableW(L"USERPROFILE", oldProfile_ ? oldProfile_->c_str() : nullptr);
    }

    // A 32768-character buffer covers the longest value Windows allows, so one call is enough. A
    // zero count with ERROR_ENVVAR_NOT_FOUND means unset; any other zero count is an empty value.
    static std::optional<std::wstring> Environment(const wchar_t* name) {
        wchar_t buffer[32768];
        const DWORD n = ::GetEnvironmentVariableW(name, buffer, 32768);
        if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;
        return std::wstring(buffer, n);
    }

    std::wstring ConfigFile() const { return work_ / L"config.ini"; }

    // Loads into settings_, with the emulator folders' defaults in kProgramFolder and
    // knownDownloads_ as Windows' answer for the Downloads known folder.
    LoadResult Load(const FolderChooser& chooser) {
        // The lambda reads knownDownloads_ at call time, so a case can change the answer before
        // each load.
        return LoadSettings(settings_, kProgramFolder, chooser, [this] { return knownDownloads_; });
    }

    TempFolder work_;
    const test::CurrentFolderScope current_{work_.Path()};
    Settings settings_;
    std::wstring profile_;
    std::wstring downloads_;
    std::wstring knownDownloads_;  // "": Windows cannot give the known folder
    std::wstring p1Default_ = std::wstring(kProgramFolder) + L"mednafen_p1\\";
    std::wstring p2Default_ = std::wstring(kProgramFolder) + L"mednafen_p2\\";

  private:
    std::optional<std::wstring> oldProfile_;
};

// With no config.ini and the profile's Downloads folder present, loading takes that folder and
// asks nothing. It then writes all five keys with both flags on.
TEST_F(SettingsTest, FirstStartWritesTheDefaultsWithoutAsking) {
    test::ScriptedChooser chooser;
    const LoadResult result = Load(chooser.Chooser());
    EXPECT_TRUE(result.downloadsFolderUsable);
    EXPECT_FALSE(result.fileUnreadable);  // a missing file is no reason to complain
    EXPECT_TRUE(chooser.Requests().empty());

    EXPECT_EQ(settings_.DownloadsFolder, downloads_);
    EXPECT_EQ(ReadBytes(ConfigFile()),
              SettingsFileText(downloads_, p1Default_, p2Default_, "1", "1"));
    EXPECT_EQ(FolderEntries(work_.Path()).size(), 2u);  // config.ini and the profile
}

// The file shows what reading tolerates: a comment line, a key name in other letter case, spaces
// around a value, an empty value, a $ hex number ($1F is 31) and an unknown key.
TEST_F(SettingsTest, ValidFileIsTakenAsStoredAndNotRewritten) {
    const std::wstring stored = work_ / L"My Downloads";  // no trailing backslash
    test::MakeFolder(stored);
    const std::string file =
        "; edited by hand\r\n"
        "downloadsfolder =  " +
        Utf8(stored) +
        " \r\n"
        "P2Folder = D:\\Games\\p2\r\n"
        "OpenBrowserOnStart =\r\n"
        "CheckRom = $1F\r\n"
        "Extra = 1\r\n";
    WriteBytes(ConfigFile(), file);

    test::ScriptedChooser chooser;
    EXPECT_TRUE(Load(chooser.Chooser()).downloadsFolderUsable);
    EXPECT_TRUE(chooser.Requests().empty());

    // The stored folder keeps its missing trailing backslash. P1Folder is absent from the file, so
    // it falls back to its default.
    EXPECT_EQ(settings_.DownloadsFolder, stored);
    EXPECT_EQ(settings_.P1Folder, p1Default_);
    EXPECT_EQ(settings_.P2Folder, L"D:\\Games\\p2");
    // An empty value reads as 0, not as the default of 1 that a missing key gets.
    EXPECT_EQ(settings_.OpenBrowserOnStart, 0);
    EXPECT_EQ(settings_.CheckRom, 31);
    // A missing key alone does not trigger a rewrite, so the hand-edited file stays byte for byte.
    EXPECT_EQ(ReadBytes(ConfigFile()), file);
}

// Text that is not a number reads as 0. A leading minus and $ hex keep the full 64 bits, down to
// INT64_MIN. A key under a [Group] header is not seen, so the default 1 holds.
TEST_F(SettingsTest, FlagsAreParsedAndMissingOnesAreOn) {
    struct Case {
        const char* line;  // the OpenBrowserOnStart line, or "" for none
        std::int64_t expected;
    };
    const Case cases[] = {
        {"", 1},
        {"OpenBrowserOnStart = 0\r\n", 0},
        {"OpenBrowserOnStart = yes\r\n", 0},
        {"OpenBrowserOnStart = -5\r\n", -5},
        {"OpenBrowserOnStart = $100000000\r\n", std::int64_t{1} << 32},
        {"OpenBrowserOnStart = -9223372036854775808\r\n", INT64_MIN},
        {"[Group]\r\nOpenBrowserOnStart = 0\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteBytes(ConfigFile(), "DownloadsFolder = " + Utf8(downloads_) + "\r\n" + c.line);
        EXPECT_TRUE(Load(test::ScriptedChooser().Chooser()).downloadsFolderUsable);
        EXPECT_EQ(settings_.OpenBrowserOnStart, c.expected);
        // No case has a CheckRom line, so it must stay at its default of 1.
        EXPECT_EQ(settings_.CheckRom, 1);
    }
}

// The stored downloads folder does not exist, so loading swaps in the profile's Downloads folder
// and rewrites the file in plain form. The comment, the unknown key and the [Old] section are
// dropped, +7 becomes 7, and $0 becomes 0. P2Folder under [Old] is not seen, so it keeps its
// default.
TEST_F(SettingsTest, VanishedDownloadsFolderIsReplacedAndThePlainFileSaved) {
    WriteBytes(ConfigFile(),
               "; old\r\n"
               "DownloadsFolder = " +
                   Utf8(work_ / L"gone\\") +
                   "\r\n"
                   "Extra = 2\r\n"
                   "P1Folder = D:\\p1\\\r\n"
                   "OpenBrowserOnStart = +7\r\n"
                   "CheckRom = $0\r\n"
                   "[Old]\r\n"
                   "P2Folder = D:\\hidden\\\r\n");

    test::ScriptedChooser chooser;
    EXPECT_TRUE(Load(chooser.Chooser()).downloadsFolderUsable);
    EXPECT_TRUE(chooser.Requests().empty());

    EXPECT_EQ(ReadBytes(ConfigFile()),
              SettingsFileText(downloads_, L"D:\\p1\\", p2Default_, "7", "0"));
}

// Without a profile Downloads folder the user is asked; a cancelled dialog is saved as an
// empty folder and loading fails.
TEST_F(SettingsTest, CancelledDialogSavesAnEmptyDownloadsFolder) {
    const auto noProfile = [] { ::SetEnvironmentVariableW(L"USERPROFILE", nullptr); };
    const auto profileWithoutDownloads = [this] { test::RemoveTree(downloads_); };
    // Both ways of losing the profile fallback are tried: USERPROFILE unset, and the profile kept
    // with its Downloads folder removed.
    for (const auto& prepare :
         {std::function<void()>(noProfile), std::function<void()>(profileWithoutDownloads)}) {
        prepare();
        ::DeleteFileW(ConfigFile().c_str());
        // config.ini is deleted and the settings are reset, so each pass is a first start.
        settings_ = Settings{};

        test::ScriptedChooser chooser;
        EXPECT_FALSE(Load(chooser.Chooser()).downloadsFolderUsable);
        // The question shows kAskDownloadsPrompt with an empty start folder. The chooser has no
        // answer scripted, which this test treats as the cancel.
        const std::vector<test::ScriptedChooser::Request> asked{{kAskDownloadsPrompt, L""}};
        EXPECT_EQ(chooser.Requests(), asked);

        EXPECT_EQ(settings_.DownloadsFolder, L"");
        // The empty folder is still saved, with the emulator defaults and both flags on.
        EXPECT_EQ(ReadBytes(ConfigFile()), SettingsFileText(L"", p1Default_, p2Default_, "1", "1"));
    }
}

// Without a profile Downloads folder the answer to the question is the downloads folder, with
// one trailing backslash, and is saved; a folder that does not exist counts as no answer.
TEST_F(SettingsTest, TheFolderChosenAtStartIsTakenAndSaved) {
    // The profile's Downloads folder is removed so loading has to ask.
    test::RemoveTree(downloads_);
    const std::wstring chosen = work_ / L"Загрузки браузера";  // as typed, no trailing "\"
    test::MakeFolder(chosen);
    struct Case {
        std::wstring answer;
        std::wstring taken;
    };
    // An existing folder typed without a separator is taken with one added. A missing folder
    // leaves the downloads folder empty and makes loading report it unusable, yet the file is
    // still written.
    const Case cases[] = {{chosen, chosen + L"\\"}, {work_ / L"missing\\", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answer));
        ::DeleteFileW(ConfigFile().c_str());
        settings_ = Settings{};
        test::ScriptedChooser chooser({c.answer});
        EXPECT_EQ(Load(chooser.Chooser()).downloadsFolderUsable, !c.taken.empty());
        // Exactly one question is expected per pass, and it must carry the downloads prompt.
        EXPECT_EQ(chooser.Prompts(), std::vector<std::wstring>{kAskDownloadsPrompt});
        EXPECT_EQ(settings_.DownloadsFolder, c.taken);
        EXPECT_EQ(ReadBytes(ConfigFile()),
                  SettingsFileText(c.taken, p1Default_, p2Default_, "1", "1"));
    }
}

// The brace order is downloads, P1, P2, OpenBrowserOnStart, CheckRom, matching the argument order
// of SettingsFileText.
TEST_F(SettingsTest, SaveWritesTheFiveKeysAndReadsThemBack) {
    // The P1 path holds non-ASCII letters to show they survive the round trip through the file.
    settings_ = {downloads_, L"D:\\\u0418\u0433\u0440\u044B\\p1\\", L"", -3, 0};
    EXPECT_TRUE(SaveSettings(settings_));
    EXPECT_EQ(ReadBytes(ConfigFile()),
              SettingsFileText(downloads_, L"D:\\\u0418\u0433\u0440\u044B\\p1\\", L"", "-3", "0"));

    const Settings saved = settings_;
    settings_ = Settings{};
    EXPECT_TRUE(Load(test::ScriptedChooser().Chooser()).downloadsFolderUsable);
    EXPECT_EQ(settings_.P1Folder, saved.P1Folder);
    EXPECT_EQ(settings_.P2Folder, L"");  // an empty value is not the default
    EXPECT_EQ(settings_.OpenBrowserOnStart, -3);
    EXPECT_EQ(settings_.CheckRom, 0);

    // The flags keep all 64 bits through a save.
    settings_.OpenBrowserOnStart = INT64_MIN;
    // 1 << 32 is saved as the decimal 4294967296 and must read back unchanged.
    settings_.CheckRom = std::int64_t{1} << 32;
    EXPECT_TRUE(SaveSettings(settings_));
    EXPECT_EQ(ReadBytes(ConfigFile()), SettingsFileText(downloads_, saved.P1Folder, L"",
                                                        "-9223372036854775808", "4294967296"));
    EXPECT_TRUE(Load(test::ScriptedChooser().Chooser()).downloadsFolderUsable);
    EXPECT_EQ(settings_.OpenBrowserOnStart, INT64_MIN);
    EXPECT_EQ(settings_.CheckRom, std::int64_t{1} << 32);
}

// A save that cannot complete keeps the old file whole and leaves nothing else behind.
TEST_F(SettingsTest, FailedSaveKeepsTheOldFile) {
    // A write can fail in two ways here: the file is marked read-only, or another handle holds it
    // open, sharing reading and writing but not deletion.
    const std::string old = SettingsFileText(downloads_, p1Default_, p2Default_, "1", "1");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "held open");
        WriteBytes(ConfigFile(), old);
        UniqueFile holder;
        if (readOnly) {
            ::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_READONLY);
        } else {
            holder.reset(::CreateFileW(ConfigFile().c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(holder);
        }

        settings_ = {L"X:\\new\\", L"X:\\p1\\", L"X:\\p2\\", 0, 0};
        EXPECT_FALSE(SaveSettings(settings_));
        // The handle is closed and the attribute cleared before the check, so ReadBytes and the
        // next pass can use the file.
        holder.reset();
        ::SetFileAttributesW(ConfigFile().c_str(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_EQ(ReadBytes(ConfigFile()), old);
        EXPECT_EQ(FolderEntries(work_.Path()).size(), 2u);  // config.ini and the profile
    }
}

// A file another program keeps from being read may hold the player's settings: loading
// runs on the start values and the downloads fallback, and writes nothing over it.
TEST_F(SettingsTest, UnreadableFileIsNeverReplacedAtStart) {
    const std::string stored = SettingsFileText(downloads_, L"D:\\p1\\", L"D:\\p2\\", "0", "0");
    for (const bool profileHasDownloads : {true, false}) {
        SCOPED_TRACE(profileHasDownloads ? "profile Downloads exists" : "no profile Downloads");
        if (!profileHasDownloads)
            test::RemoveTree(downloads_);
        WriteBytes(ConfigFile(), stored);
        // The folder listing before loading, compared afterwards to show no file was created or
        // removed.
        const std::vector<std::wstring> entries = FolderEntries(work_.Path());
        settings_ = Settings{};

        // Share mode 0 denies every other open of the file while the holder lives, so loading
        // cannot read it.
        UniqueFile holder(::CreateFileW(ConfigFile().c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        test::ScriptedChooser chooser;
        const LoadResult result = Load(chooser.Chooser());
        const std::vector<std::wstring> prompts = chooser.Prompts();
        holder.reset();

        EXPECT_TRUE(result.fileUnreadable);
        // The downloads folder then comes only from the fallback: the profile's folder when it
        // exists, otherwise one question that leaves it empty.
        EXPECT_EQ(result.downloadsFolderUsable, profileHasDownloads);
        EXPECT_EQ(settings_.DownloadsFolder, profileHasDownloads ? downloads_ : L"");
        EXPECT_EQ(settings_.P1Folder, p1Default_);
        EXPECT_EQ(settings_.P2Folder, p2Default_);
        EXPECT_EQ(settings_.OpenBrowserOnStart, 1);
        EXPECT_EQ(settings_.CheckRom, 1);
        EXPECT_EQ(prompts.size(), profileHasDownloads ? 0u : 1u);
        EXPECT_EQ(ReadBytes(ConfigFile()), stored);
        EXPECT_EQ(FolderEntries(work_.Path()), entries);
    }
}

TEST_F(SettingsTest, DefaultDownloadsFolderIsTheKnownFolderElseTheProfiles) {
    struct Case {
        const wchar_t* known;    // the lookup's answer
        const wchar_t* profile;  // USERPROFILE, nullptr for none
        std::wstring expected;
    };
    const Case cases[] = {
        {L"D:\\Moved\\Downloads", L"C:\\Users\\u", L"D:\\Moved\\Downloads\\"},
        {L"E:\\", L"C:\\Users\\u", L"E:\\"},
        {L"D:\\Moved", nullptr, L"D:\\Moved\\"},
        {L"", L"C:\\Users\\u\\", L"C:\\Users\\u\\Downloads\\"},
        {L"", L"C:\\Users\\u", L"C:\\Users\\u\\Downloads\\"},
        {L"", nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << Utf8(c.known) << " / " << (c.profile ? Utf8(c.profile) : "-"));
        ::SetEnvironmentVariableW(L"USERPROFILE", c.profile);
        EXPECT_EQ(DefaultDownloadsFolder([&] { return std::wstring(c.known); }), c.expected);
    }
}

// A player who moved the Downloads folder has it taken at the first start; the profile's
// Downloads folder, which Windows keeps no more, is left alone. Only a known folder that
// cannot be had lets the profile's stand in; one that vanished is asked for.
TEST_F(SettingsTest, FirstStartTakesTheDownloadsKnownFolder) {
    // The moved folder's name holds non-ASCII letters and a space.
    const std::wstring moved = work_ / L"D drive\\Загрузки\\";
    test::MakeFolder(moved);
    const std::wstring chosen = work_ / L"Chosen\\";
    test::MakeFolder(chosen);
    struct Case {
        const char* name;
        std::wstring known;
        std::wstring expected;
        bool asked;
    };
    // A known folder that exists is taken, with a separator added if missing. An empty lookup
    // falls back to the profile's Downloads. A known folder that does not exist leads to one
    // question, answered with chosen.
    const Case cases[] = {
        {"moved", moved, moved, false},
        {"moved, given without its separator", moved.substr(0, moved.size() - 1), moved, false},
        {"not to be had", L"", downloads_, false},
        {"vanished", work_ / L"Gone\\", chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(ConfigFile().c_str());
        settings_ = Settings{};
        knownDownloads_ = c.known;

        // Every pass scripts the chosen folder, but only the vanished case is expected to ask for
        // it.
        test::ScriptedChooser chooser({chosen});
        EXPECT_TRUE(Load(chooser.Chooser()).downloadsFolderUsable);
        EXPECT_EQ(chooser.Requests().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(settings_.DownloadsFolder, c.expected);
        EXPECT_EQ(ReadBytes(ConfigFile()),
                  SettingsFileText(c.expected, p1Default_, p2Default_, "1", "1"));
    }
}

}  // namespace
}  // namespace orvane
