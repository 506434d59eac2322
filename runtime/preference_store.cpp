#include "runtime/preference_store.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/file_services.h"
#include "runtime/integer_text.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// Larger files are not settings files; refusing them keeps a stray file from exhausting
// memory.
constexpr LONGLONG kLargestReadableFile = 256LL * 1024 * 1024;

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

// One try at reading the file whole. On failure the last error says why.
bool TryRead(const std::wstring& name, std::string& bytes) {
    // Writers are kept out while the file is read where they can be; a file that a writer
    // holds but lets others read is read all the same.
    static constexpr DWORD kShareModes[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
    UniqueFile file;
    for (const DWORD share : kShareModes) {
        file.reset(::CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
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
// the user may have given the old file, and sets `name` to it. Empty when it could not be
// made.
UniqueFile CreateReplacement(const std::wstring& target, DWORD oldAttributes, std::wstring& name) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (oldAttributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD kept =
            oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0)
            attributes = kept;
    }
    const std::wstring base = target + L"." + FormatInteger(::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = base + L"-" + FormatInteger(attempt) + L".tmp";
        UniqueFile replacement(::CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                             nullptr, CREATE_NEW, attributes, nullptr));
        if (replacement) {
            name = std::move(candidate);
            return replacement;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return UniqueFile();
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

}  // namespace

PreferenceFile ReadPreferenceFile(std::wstring_view fileName) {
    const std::wstring name(fileName);
    PreferenceFile file;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file.state = PreferenceFileState::Unreadable;  // waiting would not make a folder readable
        return file;
    }

    std::string bytes;
    if (!RetryWhileBusy(kReadWaitsMs, [&] { return TryRead(name, bytes); })) {
        const DWORD error = ::GetLastError();
        file.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                         ? PreferenceFileState::Missing
                         : PreferenceFileState::Unreadable;
        return file;
    }
    file.state = PreferenceFileState::Read;
    file.preferences = ParsePreferenceText(DecodePreferenceBytes(bytes));
    return file;
}

bool WritePreferenceFile(std::wstring_view fileName, const std::vector<Preference>& preferences) {
    const std::wstring name(fileName);
    RemoveLeftoverReplacements(name);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!TargetIsWritable(name, attributes))
        return false;
    std::wstring replacementName;
    UniqueFile replacement = CreateReplacement(name, attributes, replacementName);
    if (!replacement)
        return false;

    const bool written = WriteAll(replacement.get(), FormatPreferenceText(preferences));
    replacement.reset();  // an open handle would block the replacing move
    const bool moved =
        written && RetryWhileBusy(kSaveWaitsMs, [&] {
            return ::MoveFileExW(replacementName.c_str(), name.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        });
    if (!moved) {
        RetryWhileBusy(kSaveWaitsMs,
                       [&] { return ::DeleteFileW(replacementName.c_str()) != FALSE; });
    }
    return moved;
}

}  // namespace orvane
