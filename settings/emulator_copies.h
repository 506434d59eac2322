#pragma once
// The two emulator copies a lobby file can be meant for, and everything that differs
// between them. Another copy is one more enumerator and one more row.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace orvane {

enum class EmulatorCopy { P1, P2 };

struct EmulatorCopyDetails {
    EmulatorCopy copy;
    std::wstring_view folderName;    // the default folder, also the executable's base name
    std::wstring_view settingsKey;   // the folder's key in config.ini
    std::wstring Settings::*folder;  // the folder in the settings record
    std::wstring_view folderPrompt;  // asked above the folder dialog
};

inline constexpr EmulatorCopyDetails kEmulatorCopies[] = {
    {EmulatorCopy::P1, L"mednafen_p1", L"P1Folder", &Settings::P1Folder,
     L"Выберите папку mednafen_p1 (где лежит mednafen_p1.exe и games):"},
    {EmulatorCopy::P2, L"mednafen_p2", L"P2Folder", &Settings::P2Folder,
     L"Выберите папку mednafen_p2 (где лежит mednafen_p2.exe и games):"},
};

// The rows are looked up by enumerator.
constexpr bool RowsFollowTheEnumerators() {
    for (std::size_t i = 0; i < std::size(kEmulatorCopies); ++i) {
        if (static_cast<std::size_t>(kEmulatorCopies[i].copy) != i)
            return false;
    }
    return true;
}
static_assert(RowsFollowTheEnumerators());

[[nodiscard]] constexpr const EmulatorCopyDetails& DetailsOf(EmulatorCopy copy) {
    return kEmulatorCopies[static_cast<std::size_t>(copy)];
}

[[nodiscard]] inline std::wstring& FolderOf(Settings& settings, EmulatorCopy copy) {
    return settings.*DetailsOf(copy).folder;
}
[[nodiscard]] inline const std::wstring& FolderOf(const Settings& settings, EmulatorCopy copy) {
    return settings.*DetailsOf(copy).folder;
}

}  // namespace orvane
