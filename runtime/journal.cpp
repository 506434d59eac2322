/*
 * Opens the file afresh for each line, for appending only and shared with other programs, and
 * closes it after the one write. Once the file has grown past kMostBytes, it is renamed to
 * "<path>.1", replacing any older one, before the line goes into a new file. A failed rename stops
 * this object from writing again.
 */
#include "runtime/journal.h"

#include <windows.h>

#include <string>

#include "runtime/file_services.h"
#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// For adding at its end; another program may add to it, read it or set it aside meanwhile.
UniqueFile OpenForAdding(const std::wstring& path) {
    return UniqueFile(::CreateFileW(LongPathForm(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::uint64_t SizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

}  // namespace

void Journal::Add(std::wstring_view line) {
    if (stopped_ || path_.empty())
        return;
    UniqueFile file = OpenForAdding(path_);
    if (!file)
        return;
    // The size is checked before the write, so a file may pass the bound by one line; at 262,145
    // bytes the next line first moves it aside.
    if (SizeOf(file.get()) > kMostBytes) {
        file.reset();
        const std::wstring old = path_ + L".1";
        if (!::MoveFileExW(LongPathForm(path_).c_str(), LongPathForm(old).c_str(),
                           MOVEFILE_REPLACE_EXISTING)) {
            stopped_ = true;
            return;
        }
        file = OpenForAdding(path_);
        if (!file)
            return;
    }
    // Only a file that is empty when opened gets the mark, so each new journal starts with it
    // exactly once.
    std::string bytes = SizeOf(file.get()) == 0 ? std::string(kByteOrderMark) : std::string();
    bytes += ToUtf8(line);
    bytes += "\r\n";
    DWORD written = 0;
    (void)::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                      nullptr);
}

}  // namespace orvane
