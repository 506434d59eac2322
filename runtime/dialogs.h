#pragma once
// The two modal dialogs: a message box and the shell's folder-browse dialog.
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr unsigned kMessageError = 16;        // MB_ICONERROR, OK button
inline constexpr unsigned kMessageInformation = 64;  // MB_ICONINFORMATION, OK button

// Shows a message box owned by this process's foreground window (if any), with the
// thread's other visible windows disabled while it is open; the box is topmost and asks
// for the foreground, so the player sees it above any other program. Returns the button
// code.
int ShowMessage(std::wstring_view title, std::wstring_view text, unsigned flags);

// Shows the folder-browse dialog with an edit box, preselecting initialFolder.
// Returns the chosen folder ending in exactly one "\", or "" when cancelled or when the
// chosen item has no file-system path.
std::wstring ChooseFolder(std::wstring_view prompt, std::wstring_view initialFolder);

// Whatever answers a request for a folder as ChooseFolder does: the real dialog in the
// program, a scripted answer in tests.
using FolderChooser =
    std::function<std::wstring(std::wstring_view prompt, std::wstring_view initialFolder)>;

}  // namespace orvane
