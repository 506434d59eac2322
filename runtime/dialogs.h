#pragma once
// The dialogs: a message box on the calling thread or on a thread of its own, and the shell's
// folder-browse dialog.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/unique_handles.h"

namespace orvane {

inline constexpr unsigned kMessageError = 16;        // MB_ICONERROR, OK button
inline constexpr unsigned kMessageInformation = 64;  // MB_ICONINFORMATION, OK button
inline constexpr unsigned kMessageQuestion = 32;     // MB_ICONQUESTION

// Shows a message box owned by this process's foreground window (if any), with the
// thread's other visible windows disabled while it is open; the box is topmost and asks
// for the foreground, so the player sees it above any other program. Returns the button
// code.
int ShowMessage(std::wstring_view title, std::wstring_view text, unsigned flags);

// The buttons of a box shown on a thread of its own.
enum class BoxButtons { Ok, YesNo };

// How such a box was closed: by one of its buttons, or with no answer (closed from outside,
// or its time ran out).
enum class BoxAnswer { Ok, Yes, No, None };

struct BoxRequest {
    std::wstring title;
    std::wstring text;
    unsigned icon = kMessageError;  // kMessageError, kMessageInformation or kMessageQuestion
    BoxButtons buttons = BoxButtons::Ok;
    bool topmost = true;
    unsigned timeoutMs = 0;  // closed with no answer once it has been open this long; 0 never
};

// A message box shown on a thread of its own, so that the thread that asked for it goes on.
// It has no owner: no window of the program is disabled while it is open, nor is any
// window's input tied to its thread. It asks for the foreground, and a topmost box stays
// above every window that is not. Destroying the object closes the box and waits for its
// thread to end.
class BoxOnItsThread {
  public:
    explicit BoxOnItsThread(BoxRequest request);
    ~BoxOnItsThread();
    BoxOnItsThread(const BoxOnItsThread&) = delete;
    BoxOnItsThread& operator=(const BoxOnItsThread&) = delete;

    // Signalled once the box has closed and its thread has ended (at once when no thread
    // could be started).
    [[nodiscard]] HANDLE Ended() const;
    // How it was closed, once Ended is signalled.
    [[nodiscard]] BoxAnswer Answer() const;

    // Takes the box out of, or back into, the topmost windows.
    void SetTopmost(bool topmost);
    // Closes the box with no answer.
    void Close();

    struct Shared;

  private:
    std::unique_ptr<Shared> shared_;
    UniqueKernelHandle thread_;
    UniqueKernelHandle ended_;  // signalled when no thread runs
};

// Shows the folder-browse dialog with an edit box, preselecting initialFolder.
// Returns the chosen folder ending in exactly one "\", or "" when cancelled or when the
// chosen item has no file-system path.
std::wstring ChooseFolder(std::wstring_view prompt, std::wstring_view initialFolder);

// Whatever answers a request for a folder as ChooseFolder does: the real dialog in the
// program, a scripted answer in tests.
using FolderChooser =
    std::function<std::wstring(std::wstring_view prompt, std::wstring_view initialFolder)>;

}  // namespace orvane
