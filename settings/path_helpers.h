#pragma once
// Path helpers shared by the settings, the folder actions and the dispatcher.
#include <string>
#include <string_view>

#include "runtime/dialogs.h"

namespace orvane {

// The path with one "\" appended unless it already ends in a separator ("" gives "\").
std::wstring WithTrailingBackslash(std::wstring_view path);

// True when the path is not empty and names an existing folder or drive root.
bool IsExistingFolder(std::wstring_view path);

// Asks the chooser, with a validity check: the chosen existing folder with a trailing
// "\", or "" when cancelled or not an existing folder.
[[nodiscard]] std::wstring AskExistingFolder(const FolderChooser& chooser, std::wstring_view prompt,
                                             std::wstring_view initialFolder);

// The folder part of a program file name, separator included: a leading double quote is
// skipped and the search for separators stops at the first "|". "" without a separator.
std::wstring ProgramFolderOf(std::wstring_view programFileName);

}  // namespace orvane
