#pragma once
// Conversions at the file boundaries: UTF-8 for the settings file, the ANSI code page
// for batch files.
#include <string>
#include <string_view>

namespace orvane {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);  // invalid sequences become U+FFFD
std::wstring FromAnsi(std::string_view bytes);  // the system's ANSI code page (CP_ACP)
// UTF-8 when the bytes are valid UTF-8 (plain ASCII is both), else the ANSI code page.
std::wstring FromUtf8OrAnsi(std::string_view bytes);

}  // namespace orvane
