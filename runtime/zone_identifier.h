#pragma once
// The note a browser keeps beside a download on where it came from: the stream
// "<file>:Zone.Identifier" on NTFS (under Wine, a file of that very name beside it).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A line holds at most this many code units (bytes; 16-bit units in a UTF-16 note), its end
// not counted. No browser writes a longer one (an address past 2,083 characters is written
// as "about:internet"), and a cut one would name another address than the one written: a
// longer line makes the note unreadable.
inline constexpr std::size_t kMostZoneLineUnits = 64 * 1024;
// A note of more bytes is unreadable.
inline constexpr std::size_t kMostZoneBytes = 8 * 1024 * 1024;

// What the note's first [ZoneTransfer] section says, as far as the launcher reads it.
struct RecordedOrigin {
    std::optional<long long> zoneId;
    std::optional<std::wstring> hostUrl;      // the download's address
    std::optional<std::wstring> referrerUrl;  // the page the download was started from

    [[nodiscard]] bool operator==(const RecordedOrigin&) const = default;
};

enum class NoteState {
    Missing,     // no note beside the download
    Held,        // another program is writing it: read it again later
    Read,        // what it says is in the record
    Unreadable,  // a line past the bound, text that cannot be decoded, or too large a note
};

struct NoteOfDownload {
    NoteState state = NoteState::Missing;
    RecordedOrigin recorded;  // empty unless Read

    [[nodiscard]] bool operator==(const NoteOfDownload&) const = default;
};

// Reads a note from its bytes as they come, keeping only what the record holds: the lines
// themselves are dropped as soon as each is read.
//
// UTF-16 LE after its byte-order mark, UTF-8 after its own; else each line is UTF-8 when it is
// valid UTF-8, and otherwise in the ANSI code page. Section and key names are compared in any
// letter case, blanks around them and around values are dropped; of each key the first
// counts, and of [ZoneTransfer] the first section (a later one is ignored).
class ZoneNoteParser {
  public:
    // False once the note is known to be unreadable: nothing more need be read.
    bool Feed(std::string_view bytes);
    // What the note says, once all of it was fed.
    [[nodiscard]] NoteOfDownload End();

  private:
    enum class Encoding { Undecided, Utf16, MarkedUtf8, Plain };
    enum class Section { BeforeIt, InIt, PastIt };

    void Decide(bool atEnd);
    void Take(std::string_view bytes);
    void EndLine();
    void TakeLine(std::wstring_view text);

    Encoding encoding_ = Encoding::Undecided;
    Section section_ = Section::BeforeIt;
    std::size_t total_ = 0;
    bool unreadable_ = false;
    std::string head_;  // the first bytes, until they show a byte-order mark or none
    std::string line_;  // the raw bytes of the line being read
    RecordedOrigin recorded_;
};

// Whether the volume that holds the path keeps named streams, and so a browser's note beside
// a download (NTFS does; FAT, exFAT and Wine's drives do not). False when it cannot be told.
[[nodiscard]] bool VolumeKeepsNotes(std::wstring_view path);

// Reads the note beside the download; Missing when there is none or it cannot be opened.
[[nodiscard]] NoteOfDownload ReadZoneIdentifier(std::wstring_view downloadPath);

}  // namespace orvane
