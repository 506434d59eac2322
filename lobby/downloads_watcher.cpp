#include "lobby/downloads_watcher.h"

#include <utility>
#include <vector>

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

void DownloadsWatcher::ReadChangesOf(std::wstring_view folder, const FolderStamp& stamp) {
    if (Reads(folder, stamp))
        return;
    // Let go first: a folder the player deleted goes at once.
    reader_.Stop();
    readPath_.assign(folder);
    changedStamp_.reset();
    if (IsOnNetworkDrive(folder) || !reader_.Start(folder))
        return;
    // Read after the start: a name that comes or goes from now on is reported, and moves the
    // folder's time past this one.
    const std::optional<FolderStamp> started = ReadFolderStamp(folder);
    if (!started || !started->SameFolderAs(stamp)) {
        reader_.Stop();
        return;
    }
    readStamp_ = *started;
}

void DownloadsWatcher::Snapshot(std::wstring_view downloadsFolder) {
    if (downloadsFolder.empty())
        return;
    seen_.clear();
    incomplete_.clear();
    folder_ = ReadFolderStamp(downloadsFolder);
    namesTrusted_ = false;
    reader_.Stop();
    if (folder_)
        ReadChangesOf(downloadsFolder, *folder_);
    const ListingEnd end =
        lister_(downloadsFolder, kBatchPattern, [this](const FolderEntry& entry) {
            if (IsBatchFile(entry))
                seen_.try_emplace(std::wstring(entry.name), tick_);
        });
    namesTrusted_ = end == ListingEnd::Complete && reader_.Running();
}

void DownloadsWatcher::Scan(const Settings& settings, const DispatchFunction& dispatch) {
    const std::wstring& folder = settings.DownloadsFolder;
    if (folder.empty())
        return;
    // A path that names no folder lists nothing and forgets nothing: should the same folder
    // come back (a drive that dropped out, a folder renamed away and back), what it held
    // then is not new. The reader lets go of it, so that a deleted folder really goes.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder);
    if (!stamp) {
        reader_.Stop();
        namesTrusted_ = false;
        ++listings_;
        return;
    }
    if (namesTrusted_ && Reads(folder, *stamp)) {
        // The names the reader reported are all that changed: nothing to list.
        if (stamp->lastWritten == readStamp_.lastWritten) {
            changedStamp_.reset();
        } else if (changedStamp_ && changedStamp_->lastWritten == stamp->lastWritten) {
            // Names came or went since the reader started, and none since the last tick.
            // Under Wine a folder deleted while the reader holds it lives on, empty, until it
            // is let go of: the reader starts afresh now that the folder is quiet.
            Renew(settings, *stamp, dispatch);
        } else {
            changedStamp_ = stamp;
        }
        return;
    }

    ++listings_;
    // Read from before the listing starts, so that nothing that changes while it runs goes
    // unreported.
    ReadChangesOf(folder, *stamp);
    TakeFolder(stamp);
    List(settings, dispatch);
}

void DownloadsWatcher::Renew(const Settings& settings, const FolderStamp& stamp,
                             const DispatchFunction& dispatch) {
    // What the reader has read still counts; after a quiet tick that is rarely anything.
    for (int batch = 0; batch < 64 && reader_.Running() &&
                        ::WaitForSingleObject(reader_.Event(), 0) == WAIT_OBJECT_0;
         ++batch) {
        TakeChanges(settings, dispatch);
    }
    const std::wstring folder = readPath_;
    const std::optional<FolderStamp> before = ReadFolderStamp(folder);
    if (!namesTrusted_ || !before || before->lastWritten != stamp.lastWritten) {
        changedStamp_ = before;  // not quiet after all: another tick
        return;
    }
    reader_.Stop();
    changedStamp_.reset();
    // A name that came or went between the two readers is in neither's records, but it
    // moved the folder's time: then the next tick lists.
    if (!reader_.Start(folder)) {
        namesTrusted_ = false;
        return;
    }
    const std::optional<FolderStamp> after = ReadFolderStamp(folder);
    if (!after || !after->SameFolderAs(stamp) || after->lastWritten != stamp.lastWritten) {
        namesTrusted_ = false;
        return;
    }
    readStamp_ = *after;
}

void DownloadsWatcher::List(const Settings& settings, const DispatchFunction& dispatch) {
    const std::wstring& folder = settings.DownloadsFolder;
    // Every name this listing finds is stamped with its number; at the end the names with an
    // older stamp are the ones that left. Most listings find exactly the known names, and
    // then nothing needs to be dropped.
    const std::uint64_t tick = ++tick_;
    const std::size_t known = seen_.size();
    std::size_t listedAgain = 0;
    std::unordered_map<std::wstring, unsigned long long> incomplete;

    std::wstring name;  // one buffer for every entry, so a known name costs no allocation
    const ListingEnd end = lister_(folder, kBatchPattern, [&](const FolderEntry& entry) {
        if (!IsBatchFile(entry))
            return;
        name.assign(entry.name);
        if (const auto found = seen_.find(name); found != seen_.end()) {
            // Known from the last listing, or handed on already in this one: a file is never
            // handed on twice in a listing.
            if (found->second != tick) {
                found->second = tick;
                ++listedAgain;
            }
            return;
        }
        if (!incomplete.contains(name))
            Consider(settings, name, tick, incomplete, dispatch);
    });

    if (end == ListingEnd::Failed) {
        // Names not reached are still remembered; those reached keep their new times.
        namesTrusted_ = false;
        for (auto& [waiting, since] : incomplete)
            incomplete_.insert_or_assign(waiting, since);
        return;
    }
    if (listedAgain != known)
        std::erase_if(seen_, [tick](const auto& entry) { return entry.second != tick; });
    incomplete_ = std::move(incomplete);
    namesTrusted_ = reader_.Running();
}

void DownloadsWatcher::Apply(const Settings& settings, const FolderChanges& changes,
                             const DispatchFunction& dispatch) {
    const std::wstring& folder = settings.DownloadsFolder;
    if (folder.empty())
        return;
    if (changes.listWholeFolder) {
        namesTrusted_ = false;  // the next tick lists
        return;
    }
    if (changes.names.empty())
        return;
    // The names are those of the folder the reader reads: good only while the path names it.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder);
    if (!stamp || !Reads(folder, *stamp)) {
        namesTrusted_ = false;
        return;
    }
    for (const NameChange& change : changes.names) {
        if (change.kind == NameChangeKind::Removed) {
            // Gone, as a listing without it would find: the same name coming back is new.
            seen_.erase(change.name);
            incomplete_.erase(change.name);
        } else if (change.entry == EntryKind::File && HasBatExtension(change.name) &&
                   !seen_.contains(change.name)) {
            Consider(settings, change.name, tick_, incomplete_, dispatch);
        }
    }
}

void DownloadsWatcher::CheckWaiting(const Settings& settings, const DispatchFunction& dispatch) {
    const std::wstring& folder = settings.DownloadsFolder;
    if (incomplete_.empty() || folder.empty())
        return;
    // Only while the path names the folder the names belong to; else the next tick sees to it.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder);
    if (!stamp || !folder_ || !stamp->SameFolderAs(*folder_))
        return;
    std::vector<std::wstring> names;
    names.reserve(incomplete_.size());
    for (const auto& [name, since] : incomplete_)
        names.push_back(name);
    for (const std::wstring& name : names) {
        if (!incomplete_.contains(name))
            continue;
        if (PathSize(BatchPathFor(folder, name)).kind != PathKind::File) {
            incomplete_.erase(name);  // gone, or a folder now: as a listing would find it
            continue;
        }
        Consider(settings, name, tick_, incomplete_, dispatch);
    }
}

void DownloadsWatcher::Consider(const Settings& settings, const std::wstring& name,
                                std::uint64_t tick,
                                std::unordered_map<std::wstring, unsigned long long>& waiting,
                                const DispatchFunction& dispatch) {
    if (IsStillBeingWritten(settings.DownloadsFolder, name)) {
        const unsigned long long now = clock_();
        const auto found = incomplete_.find(name);
        const unsigned long long since = found == incomplete_.end() ? now : found->second;
        // Not recorded as seen, so it is looked at again; a file that never fills up is
        // still handed on in the end, once.
        if (now - since < kIncompleteWaitMs) {
            waiting.insert_or_assign(name, since);
            return;
        }
    }
    HandOn(settings, name, tick, dispatch);
}

void DownloadsWatcher::HandOn(const Settings& settings, const std::wstring& name,
                              std::uint64_t tick, const DispatchFunction& dispatch) {
    incomplete_.erase(name);
    // Recorded before the dispatch, which may delete the file or wait for the user.
    const auto recorded = seen_.insert_or_assign(name, tick).first;
    // A launch that took the download away leaves nothing behind to remember: the lobby may
    // send the same name for the next match at any moment.
    if (dispatch(settings, recorded->first).DownloadGone())
        seen_.erase(recorded);
}

std::optional<unsigned long long> DownloadsWatcher::WaitingSince(const std::wstring& name) const {
    const auto found = incomplete_.find(name);
    if (found == incomplete_.end())
        return std::nullopt;
    return found->second;
}

}  // namespace orvane
