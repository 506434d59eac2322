#include "runtime/text_encoding.h"

#include <windows.h>

#include <limits>

namespace orvane {

namespace {

std::wstring Decode(UINT codePage, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), n);
    return text;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

std::wstring FromUtf8(std::string_view bytes) {
    return Decode(CP_UTF8, bytes);
}

std::wstring FromAnsi(std::string_view bytes) {
    return Decode(CP_ACP, bytes);
}

std::wstring FromUtf8OrAnsi(std::string_view bytes) {
    const bool utf8 = bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
                      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), nullptr, 0) > 0;
    return Decode(utf8 ? CP_UTF8 : CP_ACP, bytes);
}

}  // namespace orvane
