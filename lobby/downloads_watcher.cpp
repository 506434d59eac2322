#include "lobby/downloads_watcher.h"

#include <utility>
#include <vector>

#include "lobby/batch_analysis.h"
#include "runtime/ascii_text.h"
#include "runtime/file_identity.h"
#include "runtime/file_services.h"
#include "runtime/path_text.h"

namespace orvane {

namespace {

constexpr wchar_t kBatchPattern[] = L"*.bat";

// The emulator copy a file of that name is for; nothing for a folder, for a name that is no
// batch file's, or one without a role token: no lobby file, never opened, never remembered.
std::optional<EmulatorCopy> LobbyFileCopy(std::wstring_view name, EntryKind kind) {
    if (kind != EntryKind::File || !HasBatExtension(name))
        return std::nullopt;
    return SlotFromFileName(name);
}

}  // namespace

bool HasBatExtension(std::wstring_view fileName) {
    return EndsWithIgnoringAsciiCase(fileName, L".bat");
}

// What one call learns from the watch, handled with that call's settings and handler.
class DownloadsWatcher::Pass final : public FolderObserver {
  public:
    Pass(DownloadsWatcher& watcher, const Settings& settings, const OutcomeHandler& outcomes)
        : watcher_(watcher), settings_(settings), outcomes_(outcomes) {}

    void NoFolderAtPath() override { watcher_.memory_.PathHoldsNoFolder(); }

    // Names reported from now on count for this folder, before its listing has ended.
    void ReportsBeforeListing(const FolderIdentity& folder) override {
        watcher_.memory_.BeginListing(folder);
    }

    void ListingBegins(const FolderIdentity& folder) override {
        watcher_.listing_ = folder;
        watcher_.listed_.clear();
    }

    // Kept until the listing's end: only then is it known whose they are.
    void Listed(const FolderEntry& entry) override {
        if (const std::optional<EmulatorCopy> copy = LobbyFileCopy(entry.name, entry.kind)) {
            watcher_.listed_.push_back({std::wstring(entry.name), *copy,
                                        FileIdentity{false, 0, 0, entry.size, entry.lastWritten},
                                        false});
        }
    }

    void ListingEnds(ListingEnd end, bool sameFolder) override {
        const std::optional<FolderIdentity> listing =
            std::exchange(watcher_.listing_, std::nullopt);
        std::vector<ListedFile> listed = std::exchange(watcher_.listed_, {});
        // Another folder's files taken for this one's would start files that lay there before,
        // or hide new ones: forgotten, and the next tick lists again.
        if (!sameFolder || !listing)
            return;
        FolderMemory& memory = watcher_.memory_;
        memory.BeginListing(*listing);
        for (ListedFile& file : listed)
            file.fresh = memory.Listed(file.name, file.identity);
        memory.EndListing(end);
        for (const ListedFile& file : listed) {
            if (file.fresh)
                SetOut(file.name, file.copy);
        }
    }

    void NamesChanged(const FolderIdentity& folder,
                      const std::vector<NameChange>& changes) override {
        FolderMemory& memory = watcher_.memory_;
        const FolderIdentity* current = memory.Current();
        if (!current || *current != folder)
            return;
        const auto pathOf = [this](const std::wstring& name) {
            return JoinPath(watcher_.folder_, name);
        };
        for (const NameChange& change : changes) {
            if (change.kind == NameChangeKind::Removed) {
                // A browser's replacing rename or a sync client may report a name removed and
                // added again for the same file: only a name that is gone is forgotten.
                if (memory.Knows(change.name) &&
                    PathSize(pathOf(change.name)).kind == PathKind::Missing)
                    memory.Forget(change.name);
                continue;
            }
            const std::optional<EmulatorCopy> copy = LobbyFileCopy(change.name, change.entry);
            // A file on its way looks at whatever bears its name when its time comes.
            if (!copy || watcher_.files_.Has(watcher_.folder_, change.name))
                continue;
            if (const std::optional<FileIdentity>* known = memory.Find(change.name)) {
                // The same file reported again is not new; another file under the name is.
                const std::optional<FileIdentity> now = ReadFileIdentity(pathOf(change.name));
                if (!now || !*known || (*known)->SameFileAs(*now))
                    continue;
            }
            SetOut(change.name, *copy);
        }
    }

  private:
    void SetOut(const std::wstring& name, EmulatorCopy copy) {
        watcher_.memory_.Remember(name, std::nullopt);
        DownloadsWatcher& watcher = watcher_;
        const OutcomeHandler& outcomes = outcomes_;
        watcher_.files_.Arrive(watcher_.folder_, name, copy, settings_,
                               [&](const FileEnd& end) { watcher.Ended(end, outcomes); });
    }

    DownloadsWatcher& watcher_;
    const Settings& settings_;
    const OutcomeHandler& outcomes_;
};

DownloadsWatcher::DownloadsWatcher(std::wstring folder, LobbyFiles& files, FolderWatchSeams seams)
    : folder_(folder),
      files_(files),
      watch_(
          std::move(folder), kBatchPattern, kScanIntervalMs,
          [](const FolderEntry& entry) {
              return LobbyFileCopy(entry.name, entry.kind).has_value();
          },
          std::move(seams)) {
    // Nothing sets out yet: reporting the folder begins only.
    const Settings settings;
    const OutcomeHandler none;
    Pass pass(*this, settings, none);
    watch_.ReadReports(pass);
}

void DownloadsWatcher::ListInBackground(const Settings& settings) {
    // The memory takes the first folder found as it is: only names reported are new.
    const OutcomeHandler none;
    Pass pass(*this, settings, none);
    watch_.ListInBackground(pass);
}

void DownloadsWatcher::TakeListing(const Settings& settings, const OutcomeHandler& outcomes) {
    Pass pass(*this, settings, outcomes);
    watch_.TakeListing(pass);
}

void DownloadsWatcher::Tick(const Settings& settings, const OutcomeHandler& outcomes) {
    Pass pass(*this, settings, outcomes);
    watch_.Tick(pass);
}

void DownloadsWatcher::TakeChanges(const Settings& settings, const OutcomeHandler& outcomes) {
    Pass pass(*this, settings, outcomes);
    watch_.TakeChanges(pass);
}

void DownloadsWatcher::Step(const Settings& settings, const OutcomeHandler& outcomes) {
    files_.Step(settings, [&](const FileEnd& end) { Ended(end, outcomes); });
}

void DownloadsWatcher::Answer(std::wstring_view folder, std::wstring_view name, bool yes,
                              const Settings& settings, const OutcomeHandler& outcomes) {
    files_.Answer(folder, name, yes, settings, [&](const FileEnd& end) { Ended(end, outcomes); });
}

void DownloadsWatcher::Close(const OutcomeHandler& outcomes) {
    files_.Close([&](const FileEnd& end) { Ended(end, outcomes); });
}

void DownloadsWatcher::Ended(const FileEnd& end, const OutcomeHandler& outcomes) {
    // A file from a downloads folder watched before finishes there: this folder's memory
    // has nothing to learn from it.
    if (end.folder == folder_) {
        const std::wstring& name = end.outcome.fileName;
        // A launch that took the download away leaves nothing behind to remember: the lobby
        // may send the same name for the next match at any moment. A download that stays is
        // never taken again while it is the same file.
        if (end.stays) {
            memory_.Remember(name, end.stays);
        } else {
            memory_.Forget(name);
        }
    }
    if (end.way != WayEnd::Forgotten && outcomes)
        outcomes(end.outcome, end.arrivedAt);
}

}  // namespace orvane
