#include "runtime/directory_scan.h"

#include <windows.h>

#include <string>
#include <vector>

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

struct ScanSlot {
    bool inUse = false;
    UniqueFind search;       // empty for a scan of a folder without a match
    bool handedOut = false;  // the entry found by FindFirstFileW was returned by NextEntry
    bool hasEntry = false;   // data holds the current entry
    WIN32_FIND_DATAW data{};
};

// The scan slot table; created on the first BeginScan with room for 16 slots.
std::vector<ScanSlot>& Slots() {
    static std::vector<ScanSlot> slots;
    return slots;
}

ScanSlot* SlotAt(int slot) {
    std::vector<ScanSlot>& slots = Slots();
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
        return nullptr;
    ScanSlot& s = slots[static_cast<std::size_t>(slot)];
    return s.inUse ? &s : nullptr;
}

// The current entry of a scan, if one has been handed out and not passed the end.
const WIN32_FIND_DATAW* CurrentEntry(int slot) {
    const ScanSlot* s = SlotAt(slot);
    if (!s || !s->search || !s->hasEntry)
        return nullptr;
    return &s->data;
}

}  // namespace

int BeginScan(int slot, std::wstring_view folder, std::wstring_view pattern) {
    if (slot < 0)
        return 0;
    std::vector<ScanSlot>& slots = Slots();
    if (slots.empty())
        slots.resize(16);
    if (static_cast<std::size_t>(slot) >= slots.size()) {
        slots.resize(static_cast<std::size_t>(slot) + 1);
    }
    ScanSlot& s = slots[static_cast<std::size_t>(slot)];
    s = ScanSlot{};

    std::wstring search(folder);
    if (!search.empty() && search.back() != L'\\')
        search += L'\\';
    search += pattern.empty() ? std::wstring_view(L"*.*") : pattern;
    search = LongPathForm(search);

    s.search.reset(::FindFirstFileW(search.c_str(), &s.data));
    if (!s.search && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        s = ScanSlot{};
        return 0;
    }
    s.inUse = true;
    s.hasEntry = static_cast<bool>(s.search);
    return 1;
}

int NextEntry(int slot) {
    ScanSlot* s = SlotAt(slot);
    if (!s || !s->search)
        return 0;
    if (!s->handedOut) {
        s->handedOut = true;
        return s->hasEntry ? 1 : 0;
    }
    s->hasEntry = ::FindNextFileW(s->search.get(), &s->data) != FALSE;
    return s->hasEntry ? 1 : 0;
}

std::wstring_view EntryName(int slot) {
    const WIN32_FIND_DATAW* entry = CurrentEntry(slot);
    return entry ? std::wstring_view(entry->cFileName) : std::wstring_view();
}

int EntryKind(int slot) {
    const WIN32_FIND_DATAW* entry = CurrentEntry(slot);
    if (!entry)
        return kNoScan;
    return (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kEntryFolder : kEntryFile;
}

void EndScan(int slot) {
    if (ScanSlot* s = SlotAt(slot))
        *s = ScanSlot{};
}

}  // namespace orvane
