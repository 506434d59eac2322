#pragma once
// Folder listing in numbered slots: BeginScan, NextEntry until 0, EndScan.
#include <string_view>

namespace orvane {

// EntryKind results.
inline constexpr int kNoScan = 0;
inline constexpr int kEntryFile = 1;
inline constexpr int kEntryFolder = 2;

// Non-zero on success. A folder with no matching entry is a successful, empty scan;
// a folder that cannot be listed gives 0 and leaves the slot free. A scan already in the
// slot is ended first. An empty pattern means "*.*".
int BeginScan(int slot, std::wstring_view folder, std::wstring_view pattern);

// Non-zero when a current entry is available; 0 at the end or for a slot without a scan.
int NextEntry(int slot);

// The current entry's long name without folder part ("" without a scan). The view stays
// valid until the next NextEntry, BeginScan or EndScan on the slot.
std::wstring_view EntryName(int slot);

int EntryKind(int slot);

void EndScan(int slot);

}  // namespace orvane
