#pragma once
// The handles the event loop waits on beside the window's messages, each with what it
// stands for, so that a signalled one is told by its index.
#include <windows.h>

#include <array>
#include <cstddef>
#include <span>

#include "app/ui_toolkit.h"

namespace orvane {

enum class WaitFor {
    FolderChanges,  // the downloads folder reported changes
    FolderListed,   // the downloads folder's listing in the background ended
    BoxClosed,      // the box the messenger showed was closed
    CopyEnded,      // the interpreter of a copy the launcher started ended
};

class WaitHandles {
  public:
    // An empty handle, or one beyond the most WaitEvent takes, is not added.
    void Add(HANDLE handle, WaitFor what) {
        if (!handle || count_ == handles_.size())
            return;
        handles_[count_] = handle;
        what_[count_] = what;
        ++count_;
    }
    [[nodiscard]] std::span<const HANDLE> Handles() const { return {handles_.data(), count_}; }
    [[nodiscard]] WaitFor What(std::size_t index) const { return what_[index]; }

  private:
    std::array<HANDLE, kMostWaitHandles> handles_{};
    std::array<WaitFor, kMostWaitHandles> what_{};
    std::size_t count_ = 0;
};

}  // namespace orvane
