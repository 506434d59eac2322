#include "runtime/file_identity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::FileExists;
using test::TempFolder;
using test::WriteBytes;

TEST(FileIdentity, TellsTheSameFileATouchedOneAndAnother) {
    const FileIdentity file{true, 7, 42, 60, 1000};
    const struct {
        const char* name;
        FileIdentity other;
        FileIdentity::Match match;
    } cases[] = {
        {"itself", file, FileIdentity::Match::Same},
        {"written since", {true, 7, 42, 61, 1001}, FileIdentity::Match::Touched},
        {"its time moved", {true, 7, 42, 60, 1001}, FileIdentity::Match::Touched},
        {"another number", {true, 7, 43, 60, 1000}, FileIdentity::Match::Other},
        {"another volume", {true, 8, 42, 60, 1000}, FileIdentity::Match::Other},
        {"a listing's entry alike", {false, 0, 0, 60, 1000}, FileIdentity::Match::Same},
        {"a listing's entry unlike", {false, 0, 0, 61, 1000}, FileIdentity::Match::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file.MatchWith(c.other), c.match);
        EXPECT_EQ(file.SameFileAs(c.other), c.match == FileIdentity::Match::Same);
    }
}

// Only the very file, unchanged, is deleted: not another under its name, not one written since;
// a holder that forbids the delete is said to hold it.
TEST(DeleteIfSameFile, DeletesOnlyThatFileUnchanged) {
    TempFolder folder;
    const std::wstring path = folder / L"host.bat";
    const auto fresh = [&](std::string_view bytes) {
        WriteBytes(path, bytes);
        return *ReadFileIdentity(path);
    };

    EXPECT_EQ(DeleteIfSameFile(path, fresh("one")), IdentifiedDelete::Deleted);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(DeleteIfSameFile(path, FileIdentity{true, 1, 2, 3, 4}), IdentifiedDelete::Gone);
    EXPECT_EQ(DeleteIfSameFile(L"", FileIdentity{}), IdentifiedDelete::Gone);

    const FileIdentity old = fresh("two");
    const std::wstring part = folder / L"host.bat.part";
    WriteBytes(part, "three");
    ASSERT_TRUE(::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(DeleteIfSameFile(path, old), IdentifiedDelete::Replaced);
    EXPECT_EQ(test::ReadBytes(path), "three");

    const FileIdentity before = *ReadFileIdentity(path);
    {
        UniqueFile writer(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(writer.get(), "!", 1, &written, nullptr));
    }
    EXPECT_EQ(DeleteIfSameFile(path, before), IdentifiedDelete::Touched);
    EXPECT_TRUE(FileExists(path));

    const FileIdentity scanned = *ReadFileIdentity(path);
    {
        UniqueFile scanner(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(scanner);
        EXPECT_EQ(DeleteIfSameFile(path, scanned), IdentifiedDelete::Held);
    }
    EXPECT_EQ(DeleteIfSameFile(path, scanned), IdentifiedDelete::Deleted);
    EXPECT_FALSE(FileExists(path));
}

// Access denied to a read-only file is its nature; to a file whose attributes are refused
// too (one pending deletion) it passes.
TEST(IsReadOnlyFile, IsTrueOnlyForAttributesThatSaySo) {
    TempFolder folder;
    const std::wstring plain = folder / L"plain.bat";
    const std::wstring readOnly = folder / L"readonly.bat";
    WriteBytes(plain, "x");
    WriteBytes(readOnly, "x");
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(IsReadOnlyFile(plain));
    EXPECT_TRUE(IsReadOnlyFile(readOnly));
    EXPECT_TRUE(IsReadOnlyFile(folder / L""));
    EXPECT_FALSE(IsReadOnlyFile(folder / L"missing.bat"));
    EXPECT_FALSE(IsReadOnlyFile(L""));
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace orvane
