#pragma once
// Line-by-line reading of text files, opened exclusively.
#include <string>

namespace orvane {

enum class TextFormat { Ansi };

using ReaderHandle = int;  // 0 is no file

// Opens with share mode 0: fails while another program holds the file, and no other
// program can open it until CloseReader. Returns 0 when the file cannot be opened.
ReaderHandle OpenForReading(const std::wstring& path);

// Non-zero when no byte is left to read.
int AtEnd(ReaderHandle reader);

// The next line without its terminator (LF, CR, CR LF or NUL); "" at the end of the file.
std::wstring ReadLine(ReaderHandle reader, TextFormat format = TextFormat::Ansi);

void CloseReader(ReaderHandle reader);

// Closes every file still open; called once at program end.
void CloseAllFiles();

}  // namespace orvane
