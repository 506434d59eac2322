#include "lobby/downloads_watcher.h"

#include <utility>
#include <vector>

#include "runtime/file_services.h"
#include "runtime/path_text.h"

namespace orvane {

namespace {

constexpr wchar_t kBatchPattern[] = L"*.bat";

wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// A browser that is still writing the file leaves it empty under its final name, or a
// virus scanner holds it open; read now, it would look like a lobby file without content.
bool IsStillBeingWritten(std::wstring_view downloadsFolder, std::wstring_view fileName) {
    const std::wstring path = JoinPath(downloadsFolder, fileName);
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

// What one call learns from the watch, handled with that call's settings and dispatch.
class DownloadsWatcher::Pass final : public FolderObserver {
  public:
    Pass(DownloadsWatcher& watcher, const Settings* settings, const DispatchFunction* dispatch)
        : watcher_(watcher), settings_(settings), dispatch_(dispatch) {}

    void FolderMissing() override { watcher_.memory_.NoFolderAtStart(); }

    void ListingBegins(const FolderIdentity& folder) override {
        // Files waiting in another folder are that folder's: they are looked at when it is
        // back and listed.
        const FolderIdentity* current = watcher_.memory_.Current();
        if (!current || *current != folder)
            watcher_.incomplete_.clear();
        watcher_.memory_.BeginListing(folder);
    }

    void Listed(const FolderEntry& entry) override {
        if (entry.kind != EntryKind::File || !HasBatExtension(entry.name))
            return;
        name_.assign(entry.name);  // one buffer for every entry: a known name costs nothing
        if (watcher_.memory_.Listed(name_))
            Consider(name_);
    }

    void ListingEnds(ListingEnd end) override { watcher_.memory_.EndListing(end); }

    void NamesChanged(const FolderIdentity& folder,
                      const std::vector<NameChange>& changes) override {
        const FolderIdentity* current = watcher_.memory_.Current();
        if (!current || *current != folder)
            return;
        for (const NameChange& change : changes) {
            if (change.kind == NameChangeKind::Removed) {
                // Gone, as a listing without it would find: the same name coming back is new.
                watcher_.memory_.Forget(change.name);
                watcher_.incomplete_.erase(change.name);
            } else if (change.entry == EntryKind::File && HasBatExtension(change.name) &&
                       watcher_.memory_.Added(change.name)) {
                Consider(change.name);
            }
        }
    }

  private:
    void Consider(const std::wstring& name) {
        // A snapshot never hands a name on, so the watcher's first listing needs no dispatch.
        if (settings_ && dispatch_)
            watcher_.Consider(*settings_, name, *dispatch_);
    }

    DownloadsWatcher& watcher_;
    const Settings* settings_;
    const DispatchFunction* dispatch_;
    std::wstring name_;
};

DownloadsWatcher::DownloadsWatcher(std::wstring folder, FolderWatchSeams seams)
    : folder_(folder),
      clock_(seams.clock),
      watch_(std::move(folder), kBatchPattern, kScanIntervalMs, std::move(seams)) {
    Pass snapshot(*this, nullptr, nullptr);
    watch_.Tick(snapshot);
}

void DownloadsWatcher::Tick(const Settings& settings, const DispatchFunction& dispatch) {
    Pass pass(*this, &settings, &dispatch);
    watch_.Tick(pass);
}

void DownloadsWatcher::TakeChanges(const Settings& settings, const DispatchFunction& dispatch) {
    Pass pass(*this, &settings, &dispatch);
    watch_.TakeChanges(pass);
}

void DownloadsWatcher::CheckWaiting(const Settings& settings, const DispatchFunction& dispatch) {
    if (incomplete_.empty())
        return;
    // Only while the path names the folder the names belong to; else the next tick sees to it.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder_);
    const FolderIdentity* current = memory_.Current();
    if (!stamp || !current || stamp->identity != *current)
        return;
    std::vector<std::wstring> names;
    names.reserve(incomplete_.size());
    for (const auto& [name, since] : incomplete_)
        names.push_back(name);
    for (const std::wstring& name : names) {
        if (!incomplete_.contains(name))
            continue;
        if (PathSize(JoinPath(folder_, name)).kind != PathKind::File) {
            incomplete_.erase(name);  // gone, or a folder now: as a listing would find it
            memory_.Forget(name);
            continue;
        }
        Consider(settings, name, dispatch);
    }
}

void DownloadsWatcher::Consider(const Settings& settings, const std::wstring& name,
                                const DispatchFunction& dispatch) {
    if (IsStillBeingWritten(folder_, name)) {
        const Milliseconds now = clock_();
        const auto found = incomplete_.find(name);
        const Milliseconds since = found == incomplete_.end() ? now : found->second;
        // Looked at again until it is complete; a file that never fills up is still handed on
        // in the end, once.
        if (now - since < kIncompleteWaitMs) {
            incomplete_.insert_or_assign(name, since);
            return;
        }
    }
    HandOn(settings, name, dispatch);
}

void DownloadsWatcher::HandOn(const Settings& settings, const std::wstring& name,
                              const DispatchFunction& dispatch) {
    incomplete_.erase(name);
    // A launch that took the download away leaves nothing behind to remember: the lobby may
    // send the same name for the next match at any moment.
    if (dispatch(settings, name).DownloadGone())
        memory_.Forget(name);
}

}  // namespace orvane
