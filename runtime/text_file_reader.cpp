#include "runtime/text_file_reader.h"

#include <algorithm>
#include <utility>

#include "runtime/file_services.h"
#include "runtime/text_encoding.h"

namespace orvane {

namespace {

// The platform is asked for data once per buffer; a large one keeps a file of hundreds of
// megabytes to a fraction of a second.
constexpr DWORD kBufferSize = 64 * 1024;

bool EndsLine(char c) {
    return c == '\n' || c == '\r' || c == '\0';
}

}  // namespace

TextFileReader::TextFileReader(UniqueFile file)
    : file_(std::move(file)), buffer_(std::make_unique<char[]>(kBufferSize)) {}

std::optional<TextFileReader> TextFileReader::Open(const std::wstring& path, FileAccess* refused) {
    // Long paths are read too, as the other file services handle them.
    const std::wstring longPath = LongPathForm(path);
    UniqueFile file(::CreateFileW(longPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (refused)
            *refused = path.empty() ? FileAccess::Missing : LastFileAccess();
        return std::nullopt;
    }
    return TextFileReader(std::move(file));
}

std::optional<TextFileReader> TextFileReader::Over(HANDLE file) {
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, file, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return std::nullopt;
    UniqueFile owned(copy);
    // A duplicate shares the position: the caller's reads go on from wherever this one ends.
    const LARGE_INTEGER start{};
    if (!::SetFilePointerEx(owned.get(), start, nullptr, FILE_BEGIN))
        return std::nullopt;
    return TextFileReader(std::move(owned));
}

std::uint64_t TextFileReader::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.get(), &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// A read error counts as the end of the file.
bool TextFileReader::Fill() {
    if (unconsumed_ > 0)
        return true;
    DWORD got = 0;
    if (!::ReadFile(file_.get(), buffer_.get(), kBufferSize, &got, nullptr) || got == 0) {
        valid_ = 0;
        return false;
    }
    valid_ = got;
    unconsumed_ = got;
    return true;
}

bool TextFileReader::TakeByte(unsigned char& byte) {
    if (!Fill())
        return false;
    byte = static_cast<unsigned char>(buffer_[valid_ - unconsumed_]);
    --unconsumed_;
    return true;
}

bool TextFileReader::AtEnd() {
    return !Fill();
}

// The next byte is a line end: takes it, and the LF of a CR LF.
void TextFileReader::SkipLineEnd() {
    unsigned char byte = 0;
    // Any other byte after a CR starts the next line.
    if (TakeByte(byte) && byte == '\r' && TakeByte(byte) && byte != '\n')
        PutBack();
}

LinePiece TextFileReader::ReadPiece() {
    // An empty line costs no more than its line end: files of nothing but line ends are read
    // at the speed of the disk.
    if (Fill() && EndsLine(buffer_[valid_ - unconsumed_])) {
        SkipLineEnd();
        return LinePiece{};
    }
    std::string bytes;
    // Whole runs of ordinary bytes are taken from the buffer at once.
    while (bytes.size() < kMaxPieceBytes && Fill()) {
        const char* next = buffer_.get() + (valid_ - unconsumed_);
        const std::size_t take = std::min<std::size_t>(unconsumed_, kMaxPieceBytes - bytes.size());
        const std::size_t run =
            static_cast<std::size_t>(std::find_if(next, next + take, EndsLine) - next);
        bytes.append(next, run);
        unconsumed_ -= static_cast<DWORD>(run);
        if (run < take) {
            SkipLineEnd();
            return LinePiece{FromAnsi(bytes), false};
        }
    }
    // The end of the file, or a full piece; a line end right after that ends the line there.
    if (bytes.size() < kMaxPieceBytes || AtEnd())
        return LinePiece{FromAnsi(bytes), false};
    if (EndsLine(buffer_[valid_ - unconsumed_])) {
        SkipLineEnd();
        return LinePiece{FromAnsi(bytes), false};
    }
    return LinePiece{FromAnsi(bytes), true};
}

}  // namespace orvane
