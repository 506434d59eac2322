#include "runtime/folder_change_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "runtime/file_services.h"
#include "runtime/path_text.h"

namespace orvane {

namespace {

// The bytes of a record before its name.
constexpr std::size_t kRecordHeaderBytes = offsetof(FILE_NOTIFY_INFORMATION, FileName);

// Whether the name has the shape of a generated 8.3 name (BASE~N.EXT in capitals): such a
// name may stand for a longer one, which a removed file no longer leads to.
bool MayBeShortName(std::wstring_view name) {
    const std::size_t tilde = name.find(L'~');
    if (tilde == std::wstring_view::npos || name.size() > 12)
        return false;
    const std::size_t dot = name.find(L'.');
    const std::size_t baseLength = dot == std::wstring_view::npos ? name.size() : dot;
    if (baseLength == 0 || baseLength > 8 || tilde > baseLength)
        return false;
    if (dot != std::wstring_view::npos &&
        (name.size() - dot - 1 > 3 || name.find(L'.', dot + 1) != std::wstring_view::npos))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](wchar_t c) { return (c >= L'a' && c <= L'z') || c == L' '; });
}

enum class Resolution { Found, Gone, Failed };

// Finds the entry a recorded name stands for now, its long name and kind. The search matches
// short names too: a record that carried LOBBY_~1.BAT is the file lobby_join_42.bat.
Resolution Resolve(std::wstring_view folder, std::wstring_view name, NameChange& resolved) {
    if (name.empty() || HasWildcard(name) || name.find(L'\\') != std::wstring_view::npos)
        return Resolution::Failed;
    WIN32_FIND_DATAW data{};
    const UniqueFind search(::FindFirstFileW(LongPathForm(JoinPath(folder, name)).c_str(), &data));
    if (!search)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Resolution::Gone : Resolution::Failed;
    resolved.name = data.cFileName;
    resolved.entry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                                             : EntryKind::File;
    return Resolution::Found;
}

}  // namespace

FolderChangeReader::FolderChangeReader(std::size_t bufferBytes)
    : bufferBytes_(std::max<std::size_t>(bufferBytes, sizeof(DWORD))) {}

FolderChangeReader::~FolderChangeReader() {
    Stop();
}

bool FolderChangeReader::Start(std::wstring_view folder) {
    Stop();
    if (folder.empty())
        return false;
    if (!event_) {
        // Manual reset, as an overlapped read wants; reset before each read is issued.
        event_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event_)
            return false;
    }
    for (std::vector<DWORD>& buffer : buffers_)
        buffer.assign(bufferBytes_ / sizeof(DWORD), 0);
    path_ = WithFinalSeparator(folder);
    // Shared for deletion and renaming: the player can still delete or rename the folder.
    folder_.reset(::CreateFileW(LongPathForm(path_).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                                nullptr));
    if (!folder_ || !IssueRead()) {
        Stop();
        return false;
    }
    return true;
}

void FolderChangeReader::Stop() {
    if (folder_ && pending_) {
        // The platform writes into the buffer until the read is over: wait for the cancel.
        ::CancelIoEx(folder_.get(), &overlapped_);
        DWORD bytes = 0;
        (void)::GetOverlappedResult(folder_.get(), &overlapped_, &bytes, TRUE);
    }
    pending_ = false;
    recordsLost_ = false;
    folder_.reset();
    if (event_)
        ::ResetEvent(event_.get());
}

bool FolderChangeReader::IssueRead() {
    ::ResetEvent(event_.get());
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    std::vector<DWORD>& buffer = buffers_[reading_];
    if (::ReadDirectoryChangesW(folder_.get(), buffer.data(),
                                static_cast<DWORD>(buffer.size() * sizeof(DWORD)), FALSE,
                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, nullptr,
                                &overlapped_, nullptr)) {
        pending_ = true;
        return true;
    }
    if (::GetLastError() == ERROR_NOTIFY_ENUM_DIR) {
        // Over at once, its records lost: the next take says so and reads again.
        recordsLost_ = true;
        ::SetEvent(event_.get());
        return true;
    }
    return false;
}

bool FolderChangeReader::Pending() const {
    return Running() && ::WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0;
}

FolderChanges FolderChangeReader::Take() {
    FolderChanges changes;
    if (!Running())
        return changes;
    if (std::exchange(recordsLost_, false)) {
        changes.listWholeFolder = true;
        // A read that completes from here on sets it again; one that already has is seen below.
        ::ResetEvent(event_.get());
    }
    if (!pending_) {
        if (!IssueRead())
            Stop();
        return changes;
    }

    DWORD bytes = 0;
    const bool read = ::GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) != 0;
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE)
        return changes;
    pending_ = false;
    const int completed = reading_;
    reading_ = 1 - reading_;
    // The next read before anything else, so that no change falls between two reads. A read
    // that failed otherwise than by overflowing (the folder was deleted, say) ends the reader.
    if ((!read && error != ERROR_NOTIFY_ENUM_DIR) || !IssueRead()) {
        Stop();
        changes.listWholeFolder = true;
        return changes;
    }
    if (!read || bytes == 0)
        changes.listWholeFolder = true;  // the platform's buffer overflowed
    if (changes.listWholeFolder)
        return changes;
    const std::vector<DWORD>& records = buffers_[completed];
    return ResolveRecordedNames(
        path_, ParseChangeRecords(records.data(),
                                  std::min<std::size_t>(bytes, records.size() * sizeof(DWORD))));
}

ParsedRecords ParseChangeRecords(const void* records, std::size_t bytes) {
    ParsedRecords parsed;
    const auto* base = static_cast<const BYTE*>(records);
    const auto cutShort = [&parsed] {
        parsed.cutShort = true;  // trust none
        parsed.names.clear();
        return parsed;
    };
    for (std::size_t offset = 0; bytes > 0;) {
        // Records follow one another at even offsets, not always aligned for their numbers
        // (Wine packs them): the header is copied out.
        FILE_NOTIFY_INFORMATION header{};
        if (offset + kRecordHeaderBytes > bytes)
            return cutShort();
        std::memcpy(&header, base + offset, kRecordHeaderBytes);
        const std::size_t nameStart = offset + kRecordHeaderBytes;
        if (header.FileNameLength % sizeof(wchar_t) != 0 ||
            nameStart + header.FileNameLength > bytes ||
            (header.NextEntryOffset != 0 && (header.NextEntryOffset % sizeof(wchar_t) != 0 ||
                                             header.NextEntryOffset < kRecordHeaderBytes))) {
            return cutShort();
        }
        std::wstring name(header.FileNameLength / sizeof(wchar_t), L'\0');
        std::memcpy(name.data(), base + nameStart, header.FileNameLength);
        switch (header.Action) {
            case FILE_ACTION_ADDED:
            case FILE_ACTION_RENAMED_NEW_NAME:
                parsed.names.push_back({NameChangeKind::Added, std::move(name)});
                break;
            case FILE_ACTION_REMOVED:
            case FILE_ACTION_RENAMED_OLD_NAME:
                parsed.names.push_back({NameChangeKind::Removed, std::move(name)});
                break;
            default:
                break;  // a file written to: its name stays
        }
        if (header.NextEntryOffset == 0)
            break;
        offset += header.NextEntryOffset;
    }
    return parsed;
}

FolderChanges ResolveRecordedNames(std::wstring_view folder, const ParsedRecords& records) {
    FolderChanges changes;
    const auto listWholeFolder = [&changes] {
        changes.listWholeFolder = true;
        changes.names.clear();
        return changes;
    };
    if (records.cutShort)
        return listWholeFolder();
    // Each name once per kind, however often a burst of records repeats it.
    std::unordered_set<std::wstring_view> removed;
    std::unordered_set<std::wstring> added;
    // Every name that left, then every name that came and is still there: a name that left
    // and came back is first forgotten, then looked at as new.
    for (const RecordedName& record : records.names) {
        if (record.kind != NameChangeKind::Removed)
            continue;
        if (MayBeShortName(record.name))
            return listWholeFolder();  // which long name left cannot be known any more
        if (removed.insert(record.name).second)
            changes.names.push_back({NameChangeKind::Removed, record.name});
    }
    for (const RecordedName& record : records.names) {
        if (record.kind != NameChangeKind::Added)
            continue;
        NameChange resolved{NameChangeKind::Added, {}, EntryKind::File};
        switch (Resolve(folder, record.name, resolved)) {
            case Resolution::Found:
                if (added.insert(resolved.name).second)
                    changes.names.push_back(std::move(resolved));
                break;
            case Resolution::Gone:
                break;  // left again; its removal, if it was recorded, is above
            case Resolution::Failed:
                return listWholeFolder();
        }
    }
    return changes;
}

}  // namespace orvane
