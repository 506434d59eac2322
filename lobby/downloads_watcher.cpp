#include "lobby/downloads_watcher.h"

#include <utility>

#include "lobby/batch_dispatch.h"
#include "runtime/file_services.h"

namespace orvane {

namespace {

constexpr std::wstring_view kBatchPattern = L"*.bat";

wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool IsBatchFile(const FolderEntry& entry) {
    return entry.kind == EntryKind::File && HasBatExtension(entry.name);
}

// A browser that is still writing the file leaves it empty under its final name, or a
// virus scanner holds it open; read now, it would look like a lobby file without content.
bool IsStillBeingWritten(std::wstring_view downloadsFolder, std::wstring_view fileName) {
    const std::wstring path = BatchPathFor(downloadsFolder, fileName);
    return PathSize(path).IsEmptyFile() || IsHeldByAnotherProgram(path);
}

}  // namespace

bool HasBatExtension(std::wstring_view fileName) {
    constexpr std::wstring_view kExtension = L".bat";
    if (fileName.size() < kExtension.size())
        return false;
    const std::wstring_view tail = fileName.substr(fileName.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        if (LowerAscii(tail[i]) != kExtension[i])
            return false;
    }
    return true;
}

void DownloadsWatcher::TakeFolder(const std::optional<FolderStamp>& stamp) {
    if (folder_ && stamp && !folder_->SameFolderAs(*stamp)) {
        seen_.clear();
        incomplete_.clear();
    }
    folder_ = stamp;
}

void DownloadsWatcher::Snapshot(std::wstring_view downloadsFolder) {
    if (downloadsFolder.empty())
        return;
    seen_.clear();
    incomplete_.clear();
    folder_ = ReadFolderStamp(downloadsFolder);
    watch_.Arm(downloadsFolder);
    const ListingEnd end =
        lister_(downloadsFolder, kBatchPattern, [this](const FolderEntry& entry) {
            if (IsBatchFile(entry))
                seen_.try_emplace(std::wstring(entry.name), tick_);
        });
    if (end == ListingEnd::Failed)
        watch_.Disarm();
}

void DownloadsWatcher::Scan(const Settings& settings, const DispatchFunction& dispatch) {
    const std::wstring& folder = settings.DownloadsFolder;
    if (folder.empty())
        return;
    // Asked first in any case: when the answer is yes the watch is re-armed before the
    // listing below, so that nothing that changes while it runs goes unnoticed.
    const bool mayHaveChanged = watch_.MayHaveChanged(folder);
    // A file that is still being written, or that a scanner holds, may become complete
    // without any change the platform reports (a lock released); it is looked at again.
    if (!mayHaveChanged && incomplete_.empty())
        return;
    ++listings_;

    // A path that names no folder lists nothing and forgets nothing: should the same folder
    // come back (a drive that dropped out, a folder renamed away and back), what it held
    // then is not new. The watch is dropped, so that the next tick lists again.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder);
    if (!stamp) {
        watch_.Disarm();
        return;
    }
    TakeFolder(stamp);

    // Every name this tick lists is stamped with the tick's number; at the end the names
    // with an older stamp are the ones that left. Most ticks list exactly the known names,
    // and then nothing needs to be dropped.
    const std::uint64_t tick = ++tick_;
    const std::size_t known = seen_.size();
    std::size_t listedAgain = 0;
    std::unordered_map<std::wstring, int> incomplete;

    std::wstring name;  // one buffer for every entry, so a known name costs no allocation
    const ListingEnd end = lister_(folder, kBatchPattern, [&](const FolderEntry& entry) {
        if (!IsBatchFile(entry))
            return;
        name.assign(entry.name);
        if (const auto found = seen_.find(name); found != seen_.end()) {
            // Known from the last listing, or handed on already in this tick: a file is
            // never handed on twice in a tick.
            if (found->second != tick) {
                found->second = tick;
                ++listedAgain;
            }
            return;
        }

        if (IsStillBeingWritten(folder, name)) {
            const int ticks = IncompleteTicks(name) + 1;
            // Not recorded as seen, so the next tick looks at it again; a file that never
            // fills up is still handed on in the end, once.
            if (ticks < kIncompleteTickLimit) {
                incomplete.emplace(name, ticks);
                return;
            }
        }
        // Recorded before the dispatch, which may delete the file or wait for the user.
        const auto recorded = seen_.emplace(name, tick).first;
        // A launch that took the download away leaves nothing behind to remember: the
        // lobby may send the same name for the next match at any moment.
        if (dispatch(settings, recorded->first).DownloadGone())
            seen_.erase(recorded);
    });

    if (end == ListingEnd::Failed) {
        // Names not reached are still remembered; those reached keep their new counts.
        watch_.Disarm();
        for (auto& [waiting, ticks] : incomplete)
            incomplete_.insert_or_assign(waiting, ticks);
        return;
    }
    if (listedAgain != known)
        std::erase_if(seen_, [tick](const auto& entry) { return entry.second != tick; });
    incomplete_ = std::move(incomplete);
}

int DownloadsWatcher::IncompleteTicks(const std::wstring& fileName) const {
    const auto found = incomplete_.find(fileName);
    return found == incomplete_.end() ? 0 : found->second;
}

}  // namespace orvane
