#pragma once
// Line-by-line reading of a text file in the ANSI code page, opened exclusively.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "runtime/unique_handles.h"

namespace orvane {

class TextFileReader {
  public:
    // Opens with share mode 0: fails while another program holds the file, and no other
    // program can open it while the reader lives. Nothing when the file cannot be opened.
    [[nodiscard]] static std::optional<TextFileReader> Open(const std::wstring& path);

    // True when no byte is left to read.
    [[nodiscard]] bool AtEnd();

    // The next line without its terminator (LF, CR, CR LF or NUL); "" at the end of the file.
    [[nodiscard]] std::wstring ReadLine();

  private:
    explicit TextFileReader(UniqueFile file);

    // The next byte, refilling the buffer when it is used up; false at the end of the file.
    [[nodiscard]] bool TakeByte(unsigned char& byte);
    // Only ever the byte just taken, which is still in the buffer.
    void PutBack() { ++unconsumed_; }

    UniqueFile file_;
    std::unique_ptr<char[]> buffer_;
    DWORD valid_ = 0;       // bytes the last ReadFile delivered
    DWORD unconsumed_ = 0;  // of those, the ones not yet handed out
};

}  // namespace orvane
