#include "runtime/text_file_reader.h"

#include <windows.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "runtime/file_services.h"
#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// The platform is asked for data once per buffer.
constexpr DWORD kBufferSize = 4096;

struct OpenFile {
    UniqueFile handle;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
    DWORD valid = 0;       // bytes the last ReadFile delivered
    DWORD unconsumed = 0;  // of those, the ones not yet handed out
};

// The table of open files: lives for the whole program, keyed by the handles handed out.
struct FileTable {
    std::map<ReaderHandle, std::unique_ptr<OpenFile>> files;
    ReaderHandle lastHandle = 0;
};

FileTable& OpenFiles() {
    static FileTable table;
    return table;
}

OpenFile* Find(ReaderHandle reader) {
    auto& files = OpenFiles().files;
    const auto it = files.find(reader);
    return it == files.end() ? nullptr : it->second.get();
}

// A handle not in use, never 0. Handles are not reused soon after a close, so that a
// stale handle does not reach a file opened later.
ReaderHandle FreshHandle() {
    FileTable& table = OpenFiles();
    do {
        table.lastHandle = table.lastHandle == INT_MAX ? 1 : table.lastHandle + 1;
    } while (table.files.count(table.lastHandle) != 0);
    return table.lastHandle;
}

// The next byte, refilling the buffer when it is used up; false at the end of the file.
// A read error counts as the end of the file.
bool TakeByte(OpenFile& file, unsigned char& byte) {
    if (file.unconsumed == 0) {
        DWORD got = 0;
        if (!::ReadFile(file.handle.get(), file.buffer.get(), kBufferSize, &got, nullptr) ||
            got == 0) {
            file.valid = 0;
            return false;
        }
        file.valid = got;
        file.unconsumed = got;
    }
    byte = static_cast<unsigned char>(file.buffer[file.valid - file.unconsumed]);
    --file.unconsumed;
    return true;
}

// Only ever the byte just taken, which is still in the buffer.
void PutBack(OpenFile& file) {
    ++file.unconsumed;
}

}  // namespace

ReaderHandle OpenForReading(const std::wstring& path) {
    // Long paths are read too, as the other file services handle them.
    const std::wstring longPath = LongPathForm(path);
    UniqueFile handle(::CreateFileW(longPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return 0;
    auto file = std::make_unique<OpenFile>();
    file->handle = std::move(handle);
    const ReaderHandle reader = FreshHandle();
    OpenFiles().files.emplace(reader, std::move(file));
    return reader;
}

int AtEnd(ReaderHandle reader) {
    OpenFile* file = Find(reader);
    if (file == nullptr)
        return 0;
    unsigned char byte = 0;
    if (!TakeByte(*file, byte))
        return 1;
    PutBack(*file);
    return 0;
}

std::wstring ReadLine(ReaderHandle reader, TextFormat /*format: Ansi is the only one*/) {
    OpenFile* file = Find(reader);
    if (file == nullptr)
        return {};
    std::string bytes;
    bytes.reserve(kBufferSize);
    unsigned char byte = 0;
    while (TakeByte(*file, byte)) {
        if (byte == '\n' || byte == '\0')
            break;
        if (byte == '\r') {
            // CR LF is one line end; any other byte after a CR starts the next line.
            if (TakeByte(*file, byte) && byte != '\n')
                PutBack(*file);
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return FromAnsi(bytes);
}

void CloseReader(ReaderHandle reader) {
    OpenFiles().files.erase(reader);
}

void CloseAllFiles() {
    OpenFiles().files.clear();
}

}  // namespace orvane
