#include "lobby/downloads_watcher.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "lobby/batch_dispatch.h"
#include "runtime/directory_scan.h"
#include "runtime/file_services.h"
#include "settings/settings.h"

namespace orvane {

std::unordered_set<std::wstring> SeenBatchFiles;
std::unordered_map<std::wstring, int> IncompleteDownloads;

namespace {

constexpr int kScanSlot = 0;
constexpr std::wstring_view kBatchPattern = L"*.bat";

wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// A browser that is still writing the file leaves it empty under its final name, or a
// virus scanner holds it open; read now, it would look like a lobby file without content.
bool IsStillBeingWritten(std::wstring_view fileName) {
    const std::wstring path = BatchPathFor(TheSettings.DownloadsFolder, fileName);
    return PathSize(path) == 0 || IsHeldByAnotherProgram(path);
}

// Drops the known names that this tick did not list. The elements of SeenBatchFiles stay
// where they are while it is searched, so they can be told apart by address.
void KeepOnly(std::vector<const std::wstring*>& listedAgain) {
    std::sort(listedAgain.begin(), listedAgain.end(), std::less<>());
    std::erase_if(SeenBatchFiles, [&](const std::wstring& name) {
        return !std::binary_search(listedAgain.begin(), listedAgain.end(), &name, std::less<>());
    });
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

void SnapshotDownloads() {
    if (TheSettings.DownloadsFolder.empty())
        return;
    SeenBatchFiles.clear();
    IncompleteDownloads.clear();
    if (!BeginScan(kScanSlot, TheSettings.DownloadsFolder, kBatchPattern))
        return;
    while (NextEntry(kScanSlot)) {
        if (EntryKind(kScanSlot) != kEntryFile)
            continue;
        const std::wstring_view name = EntryName(kScanSlot);
        if (HasBatExtension(name))
            SeenBatchFiles.emplace(name);
    }
    EndScan(kScanSlot);
}

void ScanDownloads() {
    ScanDownloads(DispatchBatchFile);
}

void ScanDownloads(const DispatchFunction& dispatch) {
    if (TheSettings.DownloadsFolder.empty())
        return;

    // The new list is the known names listed again plus the names handed on now. Most
    // ticks list exactly the known names, and then the list stays as it is, untouched.
    std::vector<const std::wstring*> listedAgain;
    listedAgain.reserve(SeenBatchFiles.size());
    std::unordered_set<std::wstring> handedOn;
    std::unordered_map<std::wstring, int> incomplete;

    // A folder that cannot be listed leaves both empty: on its return, everything in it is new.
    if (BeginScan(kScanSlot, TheSettings.DownloadsFolder, kBatchPattern)) {
        std::wstring name;  // one buffer for every entry, so a known name costs no allocation
        while (NextEntry(kScanSlot)) {
            if (EntryKind(kScanSlot) != kEntryFile)
                continue;
            const std::wstring_view entry = EntryName(kScanSlot);
            if (!HasBatExtension(entry))
                continue;
            name.assign(entry);
            if (const auto known = SeenBatchFiles.find(name); known != SeenBatchFiles.end()) {
                listedAgain.push_back(&*known);
                continue;
            }
            if (handedOn.contains(name))
                continue;  // never hand one file on twice in a tick

            if (IsStillBeingWritten(name)) {
                const auto previous = IncompleteDownloads.find(name);
                const int ticks =
                    (previous == IncompleteDownloads.end() ? 0 : previous->second) + 1;
                // Not recorded as seen, so the next tick looks at it again; a file that
                // never fills up is still handed on in the end, once.
                if (ticks < kIncompleteTickLimit) {
                    incomplete.emplace(name, ticks);
                    continue;
                }
            }
            // Recorded before the dispatch, which may delete the file or wait for the user.
            dispatch(*handedOn.insert(name).first);
        }
        EndScan(kScanSlot);
    }

    if (listedAgain.size() != SeenBatchFiles.size())
        KeepOnly(listedAgain);
    SeenBatchFiles.merge(handedOn);
    IncompleteDownloads = std::move(incomplete);
}

}  // namespace orvane
