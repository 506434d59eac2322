#pragma once
// Watches the downloads folder: every .bat file that appears is handed to dispatch once.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

// The bare names of the .bat files the last listing of the downloads folder found;
// membership is exact, case-sensitive equality.
extern std::unordered_set<std::wstring> SeenBatchFiles;

// New files not yet complete (empty, or held open by another program), with the number of
// ticks in a row they have stayed so. They are not in SeenBatchFiles.
extern std::unordered_map<std::wstring, int> IncompleteDownloads;

// A new file that is empty or held open by another program is looked at again at the
// next tick; after this many ticks in a row it is dispatched as it is.
inline constexpr int kIncompleteTickLimit = 5;

using DispatchFunction = std::function<void(std::wstring_view fileName)>;

// True when the long name itself ends in ".bat" (any letter case). The folder listing
// also matches "*.bat" against generated short names, so it can return "host.batch".
bool HasBatExtension(std::wstring_view fileName);

// Records the .bat files now in the downloads folder as seen, dispatching none.
void SnapshotDownloads();

// One tick: dispatches every .bat file that was not in the previous listing.
void ScanDownloads();
void ScanDownloads(const DispatchFunction& dispatch);

}  // namespace orvane
