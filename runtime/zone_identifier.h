#pragma once
// The note a browser keeps beside a download on where it came from: the stream
// "<file>:Zone.Identifier" on NTFS (under Wine, a file of that very name beside it).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_services.h"

namespace orvane {

// A line keeps at most this many bytes; the rest of a longer one is read past, so that a
// long address does not hide the lines after it.
inline constexpr std::size_t kMostZoneLineBytes = 64 * 1024;
// Reading stops after this many bytes: more than a note with two addresses of the greatest
// length a browser keeps (2 MiB each).
inline constexpr std::size_t kMostZoneBytes = 8 * 1024 * 1024;

struct ZoneNote {
    FileAccess access = FileAccess::Missing;  // Done once read; Held while another writes it
    // Its lines without their ends: UTF-8 when valid UTF-8, else the ANSI code page; a
    // byte-order mark dropped.
    std::vector<std::wstring> lines;
};

[[nodiscard]] ZoneNote ReadZoneIdentifier(std::wstring_view downloadPath);

}  // namespace orvane
