#include "runtime/zone_identifier.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "runtime/ascii_text.h"
#include "runtime/file_services.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr DWORD kChunkBytes = 64 * 1024;

// The text in the code page, or nothing when it holds a sequence the code page does not have.
std::optional<std::wstring> Decoded(UINT codePage, std::string_view bytes) {
    if (bytes.empty())
        return std::wstring();
    const int length = static_cast<int>(bytes.size());  // a line is far shorter than INT_MAX
    const int n =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), n);
    return text;
}

// UTF-16 LE units, or nothing when a surrogate stands unpaired.
std::optional<std::wstring> DecodedUtf16(std::string_view bytes) {
    std::wstring text(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (low)
            return std::nullopt;
        if (high) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            ++i;
        }
    }
    return text;
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<long long> Integer(std::wstring_view text) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    for (const wchar_t c : text)
        value = value * 10 + (c - L'0');
    return value;
}

}  // namespace

bool ZoneNoteParser::Feed(std::string_view bytes) {
    if (unreadable_)
        return false;
    total_ += bytes.size();
    if (total_ > kMostZoneBytes) {
        unreadable_ = true;
        return false;
    }
    if (encoding_ == Encoding::Undecided) {
        const std::size_t wanted = kUtf8ByteOrderMark.size() - head_.size();
        head_.append(bytes.substr(0, wanted));
        bytes.remove_prefix(std::min(wanted, bytes.size()));
        Decide(false);
    }
    if (encoding_ != Encoding::Undecided)
        Take(bytes);
    return !unreadable_;
}

NoteOfDownload ZoneNoteParser::End() {
    if (encoding_ == Encoding::Undecided)
        Decide(true);
    // The last line may lack its end; half a UTF-16 unit is no text.
    if (!unreadable_ && !line_.empty()) {
        if (encoding_ == Encoding::Utf16 && line_.size() % 2 != 0)
            unreadable_ = true;
        else
            EndLine();
    }
    if (unreadable_)
        return {NoteState::Unreadable, {}};
    return {NoteState::Read, recorded_};
}

void ZoneNoteParser::Decide(bool atEnd) {
    const std::string_view head = head_;
    std::size_t mark = 0;
    if (head.starts_with(kUtf16ByteOrderMark)) {
        encoding_ = Encoding::Utf16;
        mark = kUtf16ByteOrderMark.size();
    } else if (head.starts_with(kUtf8ByteOrderMark)) {
        encoding_ = Encoding::MarkedUtf8;
        mark = kUtf8ByteOrderMark.size();
    } else if (atEnd ||
               (!kUtf16ByteOrderMark.starts_with(head) && !kUtf8ByteOrderMark.starts_with(head))) {
        encoding_ = Encoding::Plain;
    } else {
        return;  // a mark may yet come
    }
    const std::string rest(head.substr(mark));
    head_.clear();
    Take(rest);
}

void ZoneNoteParser::Take(std::string_view bytes) {
    const std::size_t unitBytes = encoding_ == Encoding::Utf16 ? 2 : 1;
    // A line may still lose a final "\r" when it ends.
    const std::size_t mostLineBytes = (kMostZoneLineUnits + 1) * unitBytes;
    for (const char byte : bytes) {
        if (unreadable_)
            return;
        line_.push_back(byte);
        const std::size_t size = line_.size();
        const bool lineEnds = unitBytes == 1
                                  ? byte == '\n'
                                  : size % 2 == 0 && byte == '\0' && line_[size - 2] == '\n';
        if (lineEnds) {
            line_.resize(size - unitBytes);
            EndLine();
        } else if (size > mostLineBytes) {
            unreadable_ = true;
        }
    }
}

void ZoneNoteParser::EndLine() {
    std::string_view bytes = line_;
    if (encoding_ == Encoding::Utf16) {
        if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == std::string_view("\r\0", 2))
            bytes.remove_suffix(2);
    } else if (bytes.ends_with('\r')) {
        bytes.remove_suffix(1);
    }
    std::optional<std::wstring> text;
    if (bytes.size() / (encoding_ == Encoding::Utf16 ? 2 : 1) > kMostZoneLineUnits) {
        text = std::nullopt;
    } else if (encoding_ == Encoding::Utf16) {
        text = DecodedUtf16(bytes);
    } else if (encoding_ == Encoding::MarkedUtf8) {
        text = Decoded(CP_UTF8, bytes);
    } else {
        text = Decoded(CP_UTF8, bytes);
        if (!text)
            text = Decoded(CP_ACP, bytes);
    }
    line_.clear();
    // No browser writes a NUL: such a note is in an encoding it does not announce.
    if (!text || text->find(L'\0') != std::wstring::npos) {
        unreadable_ = true;
        return;
    }
    TakeLine(*text);
}

void ZoneNoteParser::TakeLine(std::wstring_view line) {
    const std::wstring_view text = Trimmed(line);
    if (text.empty())
        return;
    if (text.front() == L'[') {
        const bool zoneTransfer =
            text.size() >= 2 && text.back() == L']' &&
            EqualsIgnoringAsciiCase(Trimmed(text.substr(1, text.size() - 2)), L"ZoneTransfer");
        if (section_ == Section::InIt)
            section_ = Section::PastIt;
        else if (section_ == Section::BeforeIt && zoneTransfer)
            section_ = Section::InIt;
        return;
    }
    const std::size_t equals = text.find(L'=');
    if (section_ != Section::InIt || equals == std::wstring_view::npos)
        return;
    const std::wstring_view key = Trimmed(text.substr(0, equals));
    const std::wstring_view value = Trimmed(text.substr(equals + 1));
    if (EqualsIgnoringAsciiCase(key, L"ZoneId") && !recorded_.zoneId) {
        recorded_.zoneId = Integer(value);
    } else if (EqualsIgnoringAsciiCase(key, L"HostUrl") && !recorded_.hostUrl) {
        recorded_.hostUrl = std::wstring(value);
    } else if (EqualsIgnoringAsciiCase(key, L"ReferrerUrl") && !recorded_.referrerUrl) {
        recorded_.referrerUrl = std::wstring(value);
    }
}

bool VolumeKeepsNotes(std::wstring_view path) {
    if (path.empty())
        return false;
    // Asked of the folder or file itself: a folder mounted from another volume answers for
    // that volume, as a path's drive letter would not.
    const UniqueFile item(::CreateFileW(
        LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD flags = 0;
    return item &&
           ::GetVolumeInformationByHandleW(item.get(), nullptr, 0, nullptr, nullptr, &flags,
                                           nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS) != 0;
}

NoteOfDownload ReadZoneIdentifier(std::wstring_view downloadPath) {
    if (downloadPath.empty())
        return {};
    // Shared for reading only: a browser still writing it holds it, and is waited for.
    const UniqueFile file(::CreateFileW(
        LongPathForm(std::wstring(downloadPath) + L":Zone.Identifier").c_str(), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        // A volume without named streams refuses the name: it keeps no note either.
        return {LastFileAccess() == FileAccess::Held ? NoteState::Held : NoteState::Missing, {}};
    }
    ZoneNoteParser parser;
    const std::unique_ptr<char[]> chunk = std::make_unique<char[]>(kChunkBytes);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk.get(), kChunkBytes, &got, nullptr)) {
            return {LastFileAccess() == FileAccess::Held ? NoteState::Held : NoteState::Unreadable,
                    {}};
        }
        if (got == 0 || !parser.Feed(std::string_view(chunk.get(), got)))
            break;
    }
    return parser.End();
}

}  // namespace orvane
