#include "runtime/preference_store.h"

#include <windows.h>

#include <vector>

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

// Virus scanners and indexers hold fresh files for a moment; such refusals are tried again
// a few times, well under a second in all.
template <typename Attempt>
bool RetryWhileBusy(Attempt attempt) {
    static constexpr DWORD kWaitsMs[] = {10, 20, 40, 80, 160};
    for (const DWORD wait : kWaitsMs) {
        if (attempt())
            return true;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return false;
        ::Sleep(wait);
    }
    return attempt();
}

bool ReadWhole(HANDLE file, std::string& bytes) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > kLargestReadableFile)
        return false;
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

// True when the file is missing (it will be created) or could be written now.
bool TargetIsWritable(const std::wstring& name, DWORD& attributes) {
    attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return RetryWhileBusy([&] {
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
    const std::wstring base = store.name + L"." + std::to_wstring(::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = base + L"-" + std::to_wstring(attempt) + L".tmp";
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
        written && RetryWhileBusy([&] {
            return ::MoveFileExW(store.replacementName.c_str(), store.name.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        });
    if (!moved) {
        RetryWhileBusy([&] { return ::DeleteFileW(store.replacementName.c_str()) != FALSE; });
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

bool OpenExisting(std::wstring_view fileName) {
    PreferenceFile& store = Store();
    Close(store);

    const std::wstring name(fileName);
    struct Way {
        DWORD access;
        DWORD share;
    };
    static constexpr Way kWays[] = {
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
        {GENERIC_READ, FILE_SHARE_READ},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    UniqueFile file;
    for (const Way& way : kWays) {
        file.reset(::CreateFileW(name.c_str(), way.access, way.share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            break;
    }
    if (!file)
        return false;

    std::string bytes;
    if (!ReadWhole(file.get(), bytes))
        return false;

    store.entries = ParsePreferenceText(DecodePreferenceBytes(bytes));
    store.file = std::move(file);
    store.name = name;
    store.open = true;
    return true;
}

std::wstring GetString(std::wstring_view key, std::wstring_view fallback) {
    const PreferenceFile& store = Store();
    if (!store.open)
        return std::wstring(fallback);
    const int found = FindPreferenceKey(store.entries, ToUtf8(key));
    if (found < 0)
        return std::wstring(fallback);

    std::string_view raw = store.entries[found].value;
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
