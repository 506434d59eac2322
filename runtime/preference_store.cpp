#include "runtime/preference_store.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/file_services.h"
#include "runtime/integer_text.h"
#include "runtime/preference_text.h"
#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// Larger files are not settings files; refusing them keeps a stray file from exhausting
// memory.
constexpr LONGLONG kLargestReadableFile = 256LL * 1024 * 1024;

// The program's one preference file. A created file is written to a replacement file beside
// it and moved over it in one step at close, so the file always holds a complete text: the
// old one or the new one.
struct PreferenceFile {
    bool open = false;
    bool modified = false;
    std::wstring name;
    UniqueFile file;  // the file as opened for reading
    std::wstring replacementName;
    UniqueFile replacement;
    std::vector<PreferenceEntry> entries;

    PreferenceFile() = default;
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;
    ~PreferenceFile();  // a file still open at program end is written all the same
};

PreferenceFile& Store() {
    static PreferenceFile store;
    return store;
}

bool IsBusyError(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Virus scanners, indexers and sync clients hold files for a moment; such refusals are tried
// again after each wait in turn. Any other failure ends the tries at once, with its error
// left for the caller.
template <std::size_t N, typename Attempt>
bool RetryWhileBusy(const DWORD (&waitsMs)[N], Attempt attempt) {
    for (const DWORD wait : waitsMs) {
        if (attempt())
            return true;
        if (!IsBusyError(::GetLastError()))
            return false;
        ::Sleep(wait);
    }
    return attempt();
}

// A save waits well under a second in all.
constexpr DWORD kSaveWaitsMs[] = {10, 20, 40, 80, 160};
// Reading at start-up waits about two seconds in all: a program that starts with Windows
// meets scanners and sync clients that hold config.ini longer than a save would wait, and
// giving up early would cost the player the settings.
constexpr DWORD kReadWaitsMs[] = {10, 20, 40, 80, 160, 320, 400, 400, 400, 200};

bool ReadWhole(HANDLE file, std::string& bytes) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return false;
    if (size.QuadPart > kLargestReadableFile) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got,
                        nullptr)) {
            return false;
        }
        if (got == 0)
            break;  // the file shrank meanwhile
        total += got;
    }
    bytes.resize(total);
    return true;
}

// One try at opening the file and reading it whole. On failure no handle is kept and the
// last error says why.
bool OpenAndRead(const std::wstring& name, UniqueFile& file, std::string& bytes) {
    struct Way {
        DWORD access;
        DWORD share;
    };
    // The first way that works is kept; the last is the most tolerant of other programs.
    static constexpr Way kWays[] = {
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
        {GENERIC_READ, FILE_SHARE_READ},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const Way& way : kWays) {
        file.reset(::CreateFileW(name.c_str(), way.access, way.share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            break;
    }
    if (!file)
        return false;
    if (!ReadWhole(file.get(), bytes)) {
        const DWORD error = ::GetLastError();  // closing must not hide it
        file.reset();
        ::SetLastError(error);
        return false;
    }
    return true;
}

// True when the file is missing (it will be created) or could be written now.
bool TargetIsWritable(const std::wstring& name, DWORD& attributes) {
    attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return RetryWhileBusy(kSaveWaitsMs, [&] {
        UniqueFile probe(::CreateFileW(name.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(probe);
    });
}

// Creates the replacement file in the target's folder, carrying over the attributes that
// the user may have given the old file.
bool CreateReplacement(PreferenceFile& store, DWORD oldAttributes) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (oldAttributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD kept =
            oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0)
            attributes = kept;
    }
    const std::wstring base = store.name + L"." + FormatInteger(::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = base + L"-" + FormatInteger(attempt) + L".tmp";
        store.replacement.reset(::CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                              nullptr, CREATE_NEW, attributes, nullptr));
        if (store.replacement) {
            store.replacementName = std::move(candidate);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

// The id of the process that made a replacement file of this file, taken from a folder
// entry's name "<file name>.<process id>-<number>.tmp"; nothing for any other name.
std::optional<DWORD> ReplacementOwner(std::wstring_view entry, std::wstring_view fileName) {
    const auto digitsAtFront = [](std::wstring_view text) {
        std::size_t count = 0;
        while (count < text.size() && text[count] >= L'0' && text[count] <= L'9')
            ++count;
        return count;
    };
    constexpr std::wstring_view kSuffix = L".tmp";
    if (entry.size() <= fileName.size() + 1 ||
        !SameNameIgnoringCase(entry.substr(0, fileName.size()), fileName) ||
        entry[fileName.size()] != L'.') {
        return std::nullopt;
    }
    entry.remove_prefix(fileName.size() + 1);

    const std::size_t idDigits = digitsAtFront(entry);
    if (idDigits == 0 || idDigits >= entry.size() || entry[idDigits] != L'-')
        return std::nullopt;
    std::uint64_t id = 0;
    for (std::size_t i = 0; i < idDigits; ++i) {
        id = id * 10 + static_cast<unsigned>(entry[i] - L'0');
        if (id > MAXDWORD)
            return std::nullopt;  // no process ever had such an id: not a name we made
    }
    const std::wstring_view rest = entry.substr(idDigits + 1);
    const std::size_t numberDigits = digitsAtFront(rest);
    if (numberDigits == 0 || !SameNameIgnoringCase(rest.substr(numberDigits), kSuffix))
        return std::nullopt;
    return static_cast<DWORD>(id);
}

// Whether a process with this id runs now. When that cannot be told (no right to look at
// it), it counts as running, so that its file is left alone.
bool ProcessIsRunning(DWORD processId) {
    UniqueKernelHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
    if (!process)
        return ::GetLastError() != ERROR_INVALID_PARAMETER;  // that error: no such process
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Removes replacement files that a run which ended in the middle of a save left beside the
// file. A file whose maker still runs may be another launcher's save in progress and stays;
// this process has no save in progress when it starts a new one.
void RemoveLeftoverReplacements(const std::wstring& name) {
    const std::size_t cut = name.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"" : name.substr(0, cut + 1);
    const std::wstring_view fileName = std::wstring_view(name).substr(folder.size());
    if (fileName.empty())
        return;

    WIN32_FIND_DATAW found{};
    // The pattern only narrows the listing; every name is checked in full below.
    UniqueFind search(::FindFirstFileExW((name + L".*-*.tmp").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0));
    if (!search)
        return;
    const DWORD self = ::GetCurrentProcessId();
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::optional<DWORD> owner = ReplacementOwner(found.cFileName, fileName);
        if (!owner || (*owner != self && ProcessIsRunning(*owner)))
            continue;
        ::DeleteFileW((folder + found.cFileName).c_str());
    } while (::FindNextFileW(search.get(), &found));
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total),
                         &written, nullptr) ||
            written == 0) {
            return false;
        }
        total += written;
    }
    return ::FlushFileBuffers(file) != FALSE;
}

// Writes the entries to the replacement file and moves it over the file. On any failure the
// old file stays as it was and the replacement is removed. True when the file was replaced.
bool WriteBack(PreferenceFile& store) {
    store.file.reset();  // our own read handle would block the replacing move
    if (!store.replacement) {
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        if (!TargetIsWritable(store.name, attributes) || !CreateReplacement(store, attributes)) {
            return false;
        }
    }
    const bool written = WriteAll(store.replacement.get(), FormatPreferenceText(store.entries));
    store.replacement.reset();
    const bool moved =
        written && RetryWhileBusy(kSaveWaitsMs, [&] {
            return ::MoveFileExW(store.replacementName.c_str(), store.name.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        });
    if (!moved) {
        RetryWhileBusy(kSaveWaitsMs,
                       [&] { return ::DeleteFileW(store.replacementName.c_str()) != FALSE; });
    }
    return moved;
}

bool Close(PreferenceFile& store) {
    if (!store.open)
        return true;
    const bool written = !store.modified || WriteBack(store);
    store.file.reset();
    store.replacement.reset();
    store.replacementName.clear();
    store.entries.clear();
    store.name.clear();
    store.modified = false;
    store.open = false;
    return written;
}

PreferenceFile::~PreferenceFile() {
    Close(*this);
}

}  // namespace

OpenResult OpenExisting(std::wstring_view fileName) {
    PreferenceFile& store = Store();
    Close(store);

    const std::wstring name(fileName);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return OpenResult::Unreadable;  // waiting would not make a folder readable

    UniqueFile file;
    std::string bytes;
    if (!RetryWhileBusy(kReadWaitsMs, [&] { return OpenAndRead(name, file, bytes); })) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? OpenResult::Missing
                   : OpenResult::Unreadable;
    }

    store.entries = ParsePreferenceText(DecodePreferenceBytes(bytes));
    store.file = std::move(file);
    store.name = name;
    store.open = true;
    return OpenResult::Opened;
}

std::wstring GetString(std::wstring_view key, std::wstring_view fallback) {
    const PreferenceFile& store = Store();
    if (!store.open)
        return std::wstring(fallback);
    const int found = FindPreferenceKey(store.entries, ToUtf8(key));
    if (found < 0)
        return std::wstring(fallback);

    std::string_view raw = store.entries[static_cast<std::size_t>(found)].value;
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t'))
        raw.remove_prefix(1);
    std::wstring value = FromUtf8(raw);
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t'))
        value.pop_back();
    return value;
}

bool CloseCurrent() {
    return Close(Store());
}

bool CreateNew(std::wstring_view fileName) {
    PreferenceFile& store = Store();
    Close(store);

    store.name = fileName;
    RemoveLeftoverReplacements(store.name);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!TargetIsWritable(store.name, attributes) || !CreateReplacement(store, attributes)) {
        store.name.clear();
        return false;
    }
    store.open = true;
    store.modified = true;
    return true;
}

void PutString(std::wstring_view key, std::wstring_view value) {
    PreferenceFile& store = Store();
    if (!store.open)
        return;
    PutPreference(store.entries, ToUtf8(key), ToUtf8(value));
    store.modified = true;
}

}  // namespace orvane
