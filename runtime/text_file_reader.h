#pragma once
// Line-by-line reading of a text file in the ANSI code page, opened exclusively. Memory is
// bounded by a fixed cap, whatever the file holds: a longer line comes in pieces.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/file_identity.h"
#include "runtime/file_services.h"
#include "runtime/unique_handles.h"

namespace orvane {

// The most bytes of a line that one read holds. A lobby file's lines are well under 1 KiB;
// 64 KiB leaves every real line whole while a file of one line of gigabytes costs no more
// than this (and its UTF-16 form) at a time.
inline constexpr std::size_t kMaxPieceBytes = 64 * 1024;

// A line, or a part of one that is longer than kMaxPieceBytes.
struct LinePiece {
    std::wstring text;        // without the line's terminator
    bool lineGoesOn = false;  // the line continues in the next piece
};

class TextFileReader {
  public:
    // Opens with share mode 0: fails while another program holds the file, and no other
    // program can open it while the reader lives, so nothing writes it while it is read.
    // Nothing when the file cannot be opened; then `refused` (when given) says why.
    [[nodiscard]] static std::optional<TextFileReader> Open(const std::wstring& path,
                                                            FileAccess* refused = nullptr);

    // Reads, from its start, a file the caller holds open with read access: the reader has a
    // handle of its own to it. Nothing when the handle cannot be duplicated.
    [[nodiscard]] static std::optional<TextFileReader> Over(HANDLE file);

    // The file's size in bytes.
    [[nodiscard]] std::uint64_t Size() const;

    // Which file is being read.
    [[nodiscard]] std::optional<FileIdentity> Identity() const { return IdentityOf(file_.get()); }

    // True when no byte is left to read.
    [[nodiscard]] bool AtEnd();

    // The next line without its terminator (LF, CR, CR LF or NUL), or its next
    // kMaxPieceBytes bytes when it is longer; an empty piece at the end of the file.
    [[nodiscard]] LinePiece ReadPiece();

  private:
    explicit TextFileReader(UniqueFile file);

    // Refills the buffer when it is used up; false at the end of the file.
    [[nodiscard]] bool Fill();
    // The next byte; false at the end of the file.
    [[nodiscard]] bool TakeByte(unsigned char& byte);
    void SkipLineEnd();
    // Only ever the byte just taken, which is still in the buffer.
    void PutBack() { ++unconsumed_; }

    UniqueFile file_;
    std::unique_ptr<char[]> buffer_;
    DWORD valid_ = 0;       // bytes the last ReadFile delivered
    DWORD unconsumed_ = 0;  // of those, the ones not yet handed out
};

}  // namespace orvane
