// The shipped program file itself: its icon, version information and header, read the way
// Windows reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/unique_handles.h"
#include "tests/support/launcher_process.h"
#include "version.h"

namespace orvane::test {
namespace {

// The resource bytes of one entry, empty when it is missing.
std::vector<unsigned char> ResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* data = static_cast<const unsigned char*>(::LockResource(loaded));
    if (!data)
        return {};
    return {data, data + ::SizeofResource(module, found)};
}

class ProgramFile : public ::testing::Test {
  protected:
    void SetUp() override {
        module_.reset(::LoadLibraryExW(BuiltLauncherExe().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(module_) << "cannot load " << ::testing::PrintToString(BuiltLauncherExe());
    }
    UniqueLibrary module_;
};

#pragma pack(push, 2)
struct IconGroupEntry {  // GRPICONDIRENTRY
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, IconGroupOneIsOne120PixelImageThatLoadsAtEverySize) {
    const auto group = ResourceBytes(module_.get(), RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6 + sizeof(IconGroupEntry));
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    EXPECT_EQ(count, 1);
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + 6, sizeof entry);
    EXPECT_EQ(entry.width, 120);
    EXPECT_EQ(entry.height, 120);
    EXPECT_EQ(entry.bitsPerPixel, 32);

    // The image is stored PNG-compressed; Windows must still decode it, at the tray's 16 x 16
    // and at full size, with the tile opaque in the middle and the rounded corner clear.
    for (int size : {16, 32, 120}) {
        SCOPED_TRACE(size);
        UniqueIcon icon(static_cast<HICON>(
            ::LoadImageW(module_.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)));
        ASSERT_TRUE(icon);
        ICONINFO parts{};
        ASSERT_TRUE(::GetIconInfo(icon.get(), &parts));
        UniqueGdiObject colour(parts.hbmColor);
        UniqueGdiObject mask(parts.hbmMask);
        ASSERT_TRUE(colour);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size;
        info.bmiHeader.biHeight = -size;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                          static_cast<std::size_t>(size));
        HDC screen = ::GetDC(nullptr);
        const int rows = ::GetDIBits(screen, static_cast<HBITMAP>(colour.get()), 0,
                                     static_cast<UINT>(size), pixels.data(), &info, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        ASSERT_EQ(rows, size);
        const auto alpha = [&](int x, int y) {
            return pixels[static_cast<std::size_t>(y * size + x)] >> 24;
        };
        EXPECT_EQ(alpha(size / 2, size / 2), 255u);
        EXPECT_EQ(alpha(0, 0), 0u);
    }
}

TEST_F(ProgramFile, VersionInformationCarriesTheReleaseVersion) {
    const auto version = ResourceBytes(module_.get(), RT_VERSION, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(version.empty());
    const DWORD signature = 0xFEEF04BD;
    const auto at = std::search(version.begin(), version.end(),
                                reinterpret_cast<const unsigned char*>(&signature),
                                reinterpret_cast<const unsigned char*>(&signature) + 4);
    ASSERT_NE(at, version.end());
    VS_FIXEDFILEINFO fixed{};
    ASSERT_GE(static_cast<std::size_t>(version.end() - at), sizeof fixed);
    std::memcpy(&fixed, &*at, sizeof fixed);
    EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(ORVANE_VERSION_MINOR, ORVANE_VERSION_MAJOR));
    EXPECT_EQ(fixed.dwFileVersionLS, MAKELONG(0, ORVANE_VERSION_PATCH));
    EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);

    // The text form, as Explorer's properties show it.
    const std::wstring text = L"ProductVersion";
    const std::string narrow = ORVANE_VERSION_TEXT;
    const std::wstring expected(narrow.begin(), narrow.end());
    const auto* begin = reinterpret_cast<const wchar_t*>(version.data());
    const std::wstring all(begin, version.size() / sizeof(wchar_t));
    const auto key = all.find(text);
    ASSERT_NE(key, std::wstring::npos);
    EXPECT_NE(all.find(expected, key), std::wstring::npos);
}

// Two builds of one commit must give the same bytes, and the shipped file carries no symbols
// (they are kept in a file beside the build).
TEST(ProgramFileHeader, HasNoLinkTimeAndNoSymbols) {
    std::ifstream file(std::filesystem::path(BuiltLauncherExe()), std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, bytes.data(), sizeof dos);
    ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), bytes.size());
    IMAGE_NT_HEADERS64 nt{};
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.FileHeader.TimeDateStamp, 0u);
#if ORVANE_STRIPPED_PROGRAM
    EXPECT_EQ(nt.FileHeader.NumberOfSymbols, 0u);
#endif
}

}  // namespace
}  // namespace orvane::test
