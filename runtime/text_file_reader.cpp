#include "runtime/text_file_reader.h"

#include <utility>

#include "runtime/file_services.h"
#include "runtime/text_encoding.h"

namespace orvane {

namespace {

// The platform is asked for data once per buffer.
constexpr DWORD kBufferSize = 4096;

}  // namespace

TextFileReader::TextFileReader(UniqueFile file)
    : file_(std::move(file)), buffer_(std::make_unique<char[]>(kBufferSize)) {}

std::optional<TextFileReader> TextFileReader::Open(const std::wstring& path) {
    // Long paths are read too, as the other file services handle them.
    const std::wstring longPath = LongPathForm(path);
    UniqueFile file(::CreateFileW(longPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    return TextFileReader(std::move(file));
}

// A read error counts as the end of the file.
bool TextFileReader::TakeByte(unsigned char& byte) {
    if (unconsumed_ == 0) {
        DWORD got = 0;
        if (!::ReadFile(file_.get(), buffer_.get(), kBufferSize, &got, nullptr) || got == 0) {
            valid_ = 0;
            return false;
        }
        valid_ = got;
        unconsumed_ = got;
    }
    byte = static_cast<unsigned char>(buffer_[valid_ - unconsumed_]);
    --unconsumed_;
    return true;
}

bool TextFileReader::AtEnd() {
    unsigned char byte = 0;
    if (!TakeByte(byte))
        return true;
    PutBack();
    return false;
}

std::wstring TextFileReader::ReadLine() {
    std::string bytes;
    bytes.reserve(kBufferSize);
    unsigned char byte = 0;
    while (TakeByte(byte)) {
        if (byte == '\n' || byte == '\0')
            break;
        if (byte == '\r') {
            // CR LF is one line end; any other byte after a CR starts the next line.
            if (TakeByte(byte) && byte != '\n')
                PutBack();
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return FromAnsi(bytes);
}

}  // namespace orvane
