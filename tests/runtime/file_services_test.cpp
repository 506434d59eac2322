#include "runtime/file_services.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane {

void PrintTo(const PathInfo& info, std::ostream* out) {
    constexpr const char* kKinds[] = {"missing", "folder", "file"};
    *out << kKinds[static_cast<int>(info.kind)];
    if (info.kind == PathKind::File)
        *out << " of " << info.size << " bytes";
}
namespace {

using test::TempFolder;
using test::WriteBytes;

// Creates folders along an absolute path of any length, one component at a time.
void MakeLongFolder(const std::wstring& path) {
    const std::wstring full = L"\\\\?\\" + path;
    for (std::size_t i = 7; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == L'\\') {
            ::CreateDirectoryW(full.substr(0, i).c_str(), nullptr);
        }
    }
}

// The first drive letter that names no drive.
std::wstring MissingDrive() {
    const DWORD drives = ::GetLogicalDrives();
    for (int letter = 'Z'; letter >= 'D'; --letter) {
        if (!(drives & (1u << (letter - 'A'))))
            return std::wstring(1, wchar_t(letter)) + L":";
    }
    return L"";
}

TEST(PathSize, TellsFilesFoldersAndMissingPaths) {
    TempFolder folder;
    WriteBytes(folder / L"empty.bin", "");
    WriteBytes(folder / L"five.bin", "12345");
    test::MakeFolder(folder / L"sub");
    const std::wstring sub = folder / L"sub";

    const struct {
        std::wstring path;
        PathInfo expected;
    } cases[] = {
        {L"", PathInfo::Missing()},
        {folder / L"missing.bin", PathInfo::Missing()},
        {folder / L"missing\\five.bin", PathInfo::Missing()},
        {folder / L"empty.bin", PathInfo::File(0)},
        {folder / L"five.bin", PathInfo::File(5)},
        {folder / L"five.bin\\", PathInfo::File(5)},
        {sub, PathInfo::Folder()},
        {sub + L"\\", PathInfo::Folder()},
        {sub + L"/", PathInfo::Folder()},
        {sub + L"\\/\\", PathInfo::Folder()},
        {L"\\\\/", PathInfo::Missing()},
        // No file is named by a wildcard; it must not be answered for a match.
        {folder / L"five.*", PathInfo::Missing()},
        {folder / L"fiv?.bin", PathInfo::Missing()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathSize(c.path), c.expected) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(PathSize, AnswersForDriveRoots) {
    EXPECT_EQ(PathSize(L"C:"), PathInfo::Folder());
    EXPECT_EQ(PathSize(L"C:\\"), PathInfo::Folder());
    EXPECT_EQ(PathSize(L"c:/"), PathInfo::Folder());
    const std::wstring missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(PathSize(missing), PathInfo::Missing());
    EXPECT_EQ(PathSize(missing + L"\\"), PathInfo::Missing());
    EXPECT_EQ(PathSize(missing + L"\\games"), PathInfo::Missing());
}

TEST(PathSize, GivesTheFullSizeOfAFileOver4GiB) {
    TempFolder folder;
    const std::wstring path = folder / L"big.bin";
    const std::int64_t size = (std::int64_t{5} << 30) + 3;
    {
        UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD returned = 0;
        ::DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = size;
        ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.get()));
    }
    EXPECT_EQ(PathSize(path), PathInfo::File(static_cast<std::uint64_t>(size)));
}

// Paths of 260 characters and more are answered for the whole path, never for a prefix.
TEST(PathSize, AnswersLongPathsForTheWholePath) {
    TempFolder folder;
    // A file whose path is 259 characters, and one with one character more: a path cut
    // short at either length would find them.
    std::wstring file = folder.Path();
    file += std::wstring(259 - file.size() - 4, L'f') + L".bin";
    ASSERT_EQ(file.size(), 259u);
    WriteBytes(file, "abc");
    WriteBytes(L"\\\\?\\" + file + L"x", "abcd");
    ASSERT_EQ(PathSize(file), PathInfo::File(3));
    EXPECT_EQ(PathSize(file + L"x"), PathInfo::File(4));
    EXPECT_EQ(PathSize(file + L"xxxxxxxxxx"), PathInfo::Missing());
    EXPECT_EQ(PathSize(file + L"\\missing.exe"), PathInfo::Missing());

    const std::wstring deep = folder.Path() + std::wstring(120, L'a') + L"\\" +
                              std::wstring(120, L'b') + L"\\" + std::wstring(60, L'c');
    ASSERT_GT(deep.size(), 300u);
    MakeLongFolder(deep);
    WriteBytes(L"\\\\?\\" + deep + L"\\game.rom", "1234567");
    EXPECT_EQ(PathSize(deep), PathInfo::Folder());
    EXPECT_EQ(PathSize(deep + L"\\"), PathInfo::Folder());
    EXPECT_EQ(PathSize(deep + L"\\game.rom"), PathInfo::File(7));
    EXPECT_EQ(PathSize(deep + L"/game.rom"), PathInfo::File(7));
    EXPECT_EQ(PathSize(deep + L"\\game.ro"), PathInfo::Missing());
}

TEST(LongPathForm, PrefixesOnlyPathsOf260CharactersOrMore) {
    const std::wstring name(300, L'n');
    const struct {
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {L"C:\\Games\\rom.bin", L"C:\\Games\\rom.bin"},
        {L"C:\\" + std::wstring(255, L's'), L"C:\\" + std::wstring(255, L's')},
        {L"C:\\" + name, L"\\\\?\\C:\\" + name},
        {L"C:/x/" + name, L"\\\\?\\C:\\x\\" + name},
        {L"C:\\x\\..\\y\\" + name, L"\\\\?\\C:\\y\\" + name},
        {L"\\\\server\\share\\" + name, L"\\\\?\\UNC\\server\\share\\" + name},
        {L"\\\\?\\C:\\" + name, L"\\\\?\\C:\\" + name},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongPathForm(c.path), c.expected);
    }

    // A relative path is taken from the current folder.
    wchar_t current[MAX_PATH];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring expected = L"\\\\?\\" + std::wstring(current, n);
    if (expected.back() != L'\\')
        expected += L'\\';
    EXPECT_EQ(LongPathForm(L"sub\\" + name), expected + L"sub\\" + name);
}

TEST(CreateFolder, CreatesTheLastComponentOnly) {
    TempFolder folder;
    test::MakeFolder(folder / L"existing");
    const struct {
        std::wstring path;
        bool created;
        std::wstring check;  // a path that is a folder afterwards ("" none)
    } cases[] = {
        {folder / L"plain", true, folder / L"plain"},
        {folder / L"blank\\ ", true, folder / L"blank"},
        {folder / L"mixed/ \\  /", true, folder / L"mixed"},
        {folder / L"existing\\", false, folder / L"existing"},
        {folder / L"missing\\child\\", false, L""},
        {L"", false, L""},
        {L" \\/", false, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFolder(c.path), c.created) << std::string(c.path.begin(), c.path.end());
        if (!c.check.empty()) {
            EXPECT_EQ(PathSize(c.check), PathInfo::Folder());
        }
    }
    EXPECT_EQ(PathSize(folder / L"missing"), PathInfo::Missing());
}

TEST(CreateFolder, CreatesAFolderWithALongPath) {
    TempFolder folder;
    const std::wstring parent = folder.Path() + std::wstring(200, L'p');
    MakeLongFolder(parent);
    const std::wstring child = parent + L"\\" + std::wstring(100, L'c');
    EXPECT_TRUE(CreateFolder(child + L"\\"));
    EXPECT_EQ(PathSize(child), PathInfo::Folder());
    // Its 260-character prefix was not created instead.
    EXPECT_EQ(PathSize(child.substr(0, 259)), PathInfo::Missing());
    EXPECT_FALSE(CreateFolder(child));
}

TEST(CopyFileTo, ReplacesAnExistingFile) {
    TempFolder folder;
    WriteBytes(folder / L"source.bat", "new text");
    WriteBytes(folder / L"target.bat", "old text that is longer");
    EXPECT_TRUE(CopyFileTo(folder / L"source.bat", folder / L"target.bat"));
    EXPECT_EQ(test::ReadBytes(folder / L"target.bat"), "new text");
    EXPECT_EQ(test::ReadBytes(folder / L"source.bat"), "new text");

    EXPECT_FALSE(CopyFileTo(folder / L"missing.bat", folder / L"target.bat"));
    EXPECT_EQ(test::ReadBytes(folder / L"target.bat"), "new text");
    EXPECT_FALSE(CopyFileTo(L"", folder / L"target.bat"));
    EXPECT_FALSE(CopyFileTo(folder / L"source.bat", L""));
}

// A delete says why it failed: a file another program holds (as a virus scanner holds a
// fresh download) is worth trying again; a missing one is gone already.
TEST(RemoveFile, DeletesAnExistingFileAndSaysWhyNotOtherwise) {
    TempFolder folder;
    WriteBytes(folder / L"gone.bat", "x");
    EXPECT_EQ(RemoveFile(folder / L"gone.bat"), FileAccess::Done);
    EXPECT_FALSE(test::FileExists(folder / L"gone.bat"));
    EXPECT_EQ(RemoveFile(folder / L"gone.bat"), FileAccess::Missing);
    EXPECT_EQ(RemoveFile(folder / L"no such folder\\gone.bat"), FileAccess::Missing);
    EXPECT_EQ(RemoveFile(L""), FileAccess::Missing);

    const std::wstring scanned = folder / L"scanned.bat";
    WriteBytes(scanned, "x");
    {
        UniqueFile scanner(::CreateFileW(scanned.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(scanner);
        EXPECT_EQ(RemoveFile(scanned), FileAccess::Held);
    }
    EXPECT_EQ(RemoveFile(scanned), FileAccess::Done);

    const std::wstring readOnly = folder / L"readonly.bat";
    WriteBytes(readOnly, "x");
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveFile(readOnly), FileAccess::Denied);
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Open for a copy, the file can still be read by others, but nobody writes, renames or
// deletes it; it is held while another program writes it or keeps it to itself.
TEST(OpenKeptAsItIs, KeepsTheFileAsItIsAndIsHeldWhileAnotherProgramHasItsWay) {
    TempFolder folder;
    const std::wstring path = folder / L"download.bat";
    WriteBytes(path, "echo");
    {
        OpenedFile kept = OpenKeptAsItIs(path);
        ASSERT_EQ(kept.access, FileAccess::Done);
        ASSERT_TRUE(kept.handle);
        EXPECT_EQ(test::ReadBytes(path), "echo");
        EXPECT_FALSE(::DeleteFileW(path.c_str()));
        EXPECT_FALSE(::MoveFileW(path.c_str(), (folder / L"moved.bat").c_str()));
        EXPECT_FALSE(UniqueFile(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
        EXPECT_TRUE(CopyFileTo(path, folder / L"copy.bat"));
    }
    const struct {
        const char* name;
        DWORD access;
        DWORD share;
        FileAccess kept;
    } holders[] = {
        {"a reader that lets others read", GENERIC_READ, FILE_SHARE_READ, FileAccess::Done},
        {"a reader that keeps it to itself", GENERIC_READ, 0, FileAccess::Held},
        {"a writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, FileAccess::Held},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        UniqueFile held(::CreateFileW(path.c_str(), holder.access, holder.share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(OpenKeptAsItIs(path).access, holder.kept);
    }
    EXPECT_EQ(OpenKeptAsItIs(folder / L"missing.bat").access, FileAccess::Missing);
    EXPECT_EQ(OpenKeptAsItIs(L"").access, FileAccess::Missing);
}

}  // namespace
}  // namespace orvane
