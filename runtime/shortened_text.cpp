#include "runtime/shortened_text.h"

#include "runtime/file_services.h"

namespace orvane {

std::wstring ShortenedForMessage(std::wstring_view name) {
    if (name.size() <= kLongestPath)
        return std::wstring(name);
    std::size_t length = kShownNameLength;
    // A character outside the basic plane is not cut in two.
    if (name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF)
        --length;
    return std::wstring(name.substr(0, length)) + L"\u2026";
}

}  // namespace orvane
