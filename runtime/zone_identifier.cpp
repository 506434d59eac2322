#include "runtime/zone_identifier.h"

#include <windows.h>

#include <memory>
#include <string>

#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr DWORD kChunkBytes = 64 * 1024;

}  // namespace

ZoneNote ReadZoneIdentifier(std::wstring_view downloadPath) {
    ZoneNote note;
    if (downloadPath.empty())
        return note;
    // Shared for reading only: a browser still writing it holds it, and is waited for.
    const UniqueFile file(::CreateFileW(
        LongPathForm(std::wstring(downloadPath) + L":Zone.Identifier").c_str(), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        note.access = LastFileAccess();
        return note;
    }
    note.access = FileAccess::Done;
    const std::unique_ptr<char[]> chunk = std::make_unique<char[]>(kChunkBytes);
    std::string line;
    const auto endLine = [&note, &line] {
        std::string_view bytes = line;
        if (note.lines.empty() && bytes.starts_with(kUtf8ByteOrderMark))
            bytes.remove_prefix(kUtf8ByteOrderMark.size());
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.remove_suffix(1);
        note.lines.push_back(FromUtf8OrAnsi(bytes));
        line.clear();
    };
    DWORD got = 0;
    for (std::size_t total = 0;
         total < kMostZoneBytes &&
         ::ReadFile(file.get(), chunk.get(), kChunkBytes, &got, nullptr) && got > 0;
         total += got) {
        for (DWORD i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                endLine();
            } else if (line.size() < kMostZoneLineBytes) {
                line.push_back(chunk[i]);
            }
        }
    }
    if (!line.empty())
        endLine();
    return note;
}

}  // namespace orvane
