#pragma once
// Tells whether a folder may have changed since it was last listed, so that an unchanged
// folder need not be listed again:
//
//   if (watch.MayHaveChanged(folder))   // re-armed: a change from now on shows next time
//       ... list the folder ...
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/unique_handles.h"

namespace orvane {

// Which folder a path names at the moment and when its list of entries last changed: a
// folder deleted and made again, or renamed away and another put in its place, gives
// another stamp, and so does (on NTFS and Unix file systems) any name added or removed.
struct FolderStamp {
    DWORD volume = 0;
    ULONGLONG fileIndex = 0;
    ULONGLONG created = 0;
    ULONGLONG lastWritten = 0;

    [[nodiscard]] bool operator==(const FolderStamp&) const = default;

    // The same folder, wherever it went meanwhile and whatever it holds now. No times: under
    // Wine a folder's creation time follows its last write.
    [[nodiscard]] bool SameFolderAs(const FolderStamp& other) const {
        return volume == other.volume && fileIndex == other.fileIndex;
    }
};

// The folder's stamp; nothing when the path names no folder that can be opened.
[[nodiscard]] std::optional<FolderStamp> ReadFolderStamp(std::wstring_view folder);

// True for a UNC path or a folder on a network drive letter: notifications there depend
// on the server, so such a folder is never taken as unchanged.
[[nodiscard]] bool IsOnNetworkDrive(std::wstring_view folder);

class FolderChangeWatch {
  public:
    // Starts watching the folder afresh; call it just before listing the folder. The watch
    // stays unarmed (every MayHaveChanged is then true) for a network folder, a folder that
    // cannot be opened, or when the platform gives no notification.
    void Arm(std::wstring_view folder);

    // Whether the folder may have changed since the watch was armed or last answered true.
    // True unless the watch is armed on this very folder, the path still names the same
    // folder with the same entries' time, and the platform signalled no change. When the
    // answer is true the watch is armed again before returning, so call it just before
    // listing: a change during the listing shows at the next call.
    [[nodiscard]] bool MayHaveChanged(std::wstring_view folder);

    // Drops the watch: the next MayHaveChanged is true.
    void Disarm();

    [[nodiscard]] bool Armed() const { return static_cast<bool>(notification_); }

  private:
    void ArmWith(std::wstring_view folder, const std::optional<FolderStamp>& stamp);

    std::wstring folder_;
    FolderStamp stamp_;
    UniqueChangeNotification notification_;
};

}  // namespace orvane
