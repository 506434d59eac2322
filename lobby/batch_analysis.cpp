#include "lobby/batch_analysis.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "lobby/role_tokens.h"
#include "runtime/text_file_reader.h"

namespace orvane {

namespace {

// The platform's own lower-case mapping; it maps one character to one character, so a
// position found in the copy is the same position in the original.
std::wstring LowerCase(std::wstring_view text) {
    std::wstring lower(text);
    if (!lower.empty())
        ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

bool Contains(std::wstring_view text, std::wstring_view token) {
    return text.find(token) != std::wstring_view::npos;
}

bool EndsRomName(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'"';
}

// The last characters of one piece, searched again in front of the next, so that a token
// cut by a piece boundary is still found: one fewer than the longest token searched.
std::wstring_view Tail(std::wstring_view text, std::size_t length) {
    return text.substr(text.size() - std::min(text.size(), length));
}

// Appends to a kept name up to its bound. Names longer than the longest path name no file,
// so their first kMaxKeptName characters tell as much as the whole would.
void Keep(std::wstring& name, std::wstring_view text) {
    name.append(text.substr(0, kMaxKeptName - std::min(name.size(), kMaxKeptName)));
}

// The executable rule over one line, fed in pieces.
class ExecutableScan {
  public:
    void Feed(std::wstring_view piece) {
        constexpr std::wstring_view kExe = L".exe";
        constexpr std::wstring_view kConnect = L"-connect";
        if (piece.empty())
            return;
        const std::wstring window = carry_ + std::wstring(piece);
        // Lower-casing makes no '-' out of another character, so a window without one is
        // not lower-cased at all: most lines of a long file are passed over quickly.
        if (!hasConnect_ && window.find(L'-') != std::wstring::npos)
            hasConnect_ = Contains(LowerCase(window), kConnect);
        if (!nameEnded_) {
            // The name must be written with a lower-case extension in the line itself.
            std::size_t end = piece.size();
            if (const auto dot = window.find(kExe); dot != std::wstring::npos) {
                end = dot + kExe.size() - carry_.size();
                nameEnded_ = true;
            }
            std::wstring_view part = piece.substr(0, end);
            // Only blanks are trimmed: a tab or a quote before the name stays part of it.
            if (name_.empty())
                part.remove_prefix(std::min(part.size(), part.find_first_not_of(L' ')));
            Keep(name_, part);
        }
        carry_ = Tail(window, kConnect.size() - 1);
    }

    // At the line's end: the name, or "" when the line does not qualify.
    std::wstring Result() const { return nameEnded_ && hasConnect_ ? name_ : std::wstring(); }

  private:
    std::wstring carry_;
    std::wstring name_;
    bool nameEnded_ = false;  // the first lower-case ".exe" has been seen
    bool hasConnect_ = false;
};

// The ROM rule over one line, fed in pieces.
class RomScan {
  public:
    void Feed(std::wstring_view piece) {
        constexpr std::wstring_view kGames = L"games\\";
        std::size_t at = 0;
        if (piece.empty() || state_ == State::Done)
            return;
        if (state_ == State::Searching) {
            const std::wstring window = carry_ + std::wstring(piece);
            // As above: no lower-casing makes a '\\' out of another character.
            const auto found = window.find(L'\\') == std::wstring::npos
                                   ? std::wstring::npos
                                   : LowerCase(window).find(kGames);
            if (found == std::wstring::npos) {
                carry_ = Tail(window, kGames.size() - 1);
                return;
            }
            at = found + kGames.size() - carry_.size();
            state_ = State::AtStart;
        }
        if (at < piece.size() && state_ == State::AtStart) {
            state_ = State::InName;
            if (piece[at] == L'"')
                ++at;
        }
        if (state_ != State::InName)
            return;
        const auto rest = piece.substr(std::min(at, piece.size()));
        const auto end = std::find_if(rest.begin(), rest.end(), EndsRomName);
        Keep(rom_, rest.substr(0, static_cast<std::size_t>(end - rest.begin())));
        if (end != rest.end())
            state_ = State::Done;
    }

    // Only the first "games\" of a line counts; "" when the line has no ROM name.
    std::wstring Result() const { return rom_; }

  private:
    enum class State { Searching, AtStart, InName, Done };
    State state_ = State::Searching;
    std::wstring carry_;
    std::wstring rom_;
};

template <typename Scan>
std::wstring LineResult(std::wstring_view line) {
    Scan scan;
    scan.Feed(line);
    return scan.Result();
}

}  // namespace

std::optional<EmulatorCopy> SlotFromFileName(std::wstring_view fileName) {
    const std::wstring name = LowerCase(fileName);
    for (const RoleToken& row : kRoleTokens) {
        if (Contains(name, row.token))
            return row.copy;
    }
    return std::nullopt;
}

std::wstring ExecutableFromLine(std::wstring_view line) {
    return LineResult<ExecutableScan>(line);
}

std::wstring RomFromLine(std::wstring_view line) {
    return LineResult<RomScan>(line);
}

BatchFacts ReadBatchFacts(TextFileReader& reader) {
    BatchFacts facts;
    if (reader.Size() > kMaxLobbyFileBytes)
        return facts;
    // Line by line, each line in pieces; each rule takes the first line that gives it a
    // result. The work grows with the file's size alone.
    while (!reader.AtEnd() && (facts.executable.empty() || facts.rom.empty())) {
        ExecutableScan executable;
        RomScan rom;
        LinePiece piece;
        do {
            piece = reader.ReadPiece();
            if (facts.executable.empty())
                executable.Feed(piece.text);
            if (facts.rom.empty())
                rom.Feed(piece.text);
        } while (piece.lineGoesOn);
        if (facts.executable.empty())
            facts.executable = executable.Result();
        if (facts.rom.empty())
            facts.rom = rom.Result();
    }
    return facts;
}

}  // namespace orvane
