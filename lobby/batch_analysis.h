#pragma once
// What a lobby batch file is for: its emulator copy, the executable it starts and the ROM
// it loads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/file_services.h"
#include "runtime/text_file_reader.h"
#include "settings/emulator_copies.h"

namespace orvane {

// A name longer than the longest path names no file. Of such a name only the first
// kMaxKeptName characters are kept: still longer than any path, so it fails the same checks
// and reads the same in a shortened message, while a file of gigabytes costs no more memory.
inline constexpr std::size_t kMaxKeptName = kLongestPath + 1;

// The emulator copy of the first role token the name holds (any letter case), or nothing:
// host or lurker_1 give P1, join or lurker_2 P2.
[[nodiscard]] std::optional<EmulatorCopy> SlotFromFileName(std::wstring_view fileName);

// The largest file that is read as a lobby file. A real one is well under 1 KiB; a larger
// file is no lobby file and is not read at all, so that reading one never keeps the program
// from answering for long (16 MiB are read in about a tenth of a second).
inline constexpr std::uint64_t kMaxLobbyFileBytes = 16 * 1024 * 1024;

// What a lobby file's text names; "" for what it does not name.
struct BatchFacts {
    // The executable named by the first line holding ".exe" and "-connect".
    std::wstring executable;
    // The ROM name after the first "games\" of the first line that has one.
    std::wstring rom;

    [[nodiscard]] bool operator==(const BatchFacts&) const = default;
};

// Reads the file from where the reader stands, in one pass that ends once both are found.
// A file larger than kMaxLobbyFileBytes names nothing and is not read. Reading takes memory
// bounded by the reader's piece and kMaxKeptName, and time in step with the file's size.
[[nodiscard]] BatchFacts ReadBatchFacts(TextFileReader& reader);

// The same rules on one line of text ("" when the line does not qualify).
[[nodiscard]] std::wstring ExecutableFromLine(std::wstring_view line);
[[nodiscard]] std::wstring RomFromLine(std::wstring_view line);

}  // namespace orvane
