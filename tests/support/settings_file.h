#pragma once
// config.ini exactly as the launcher writes it, for tests that prepare or compare one.
#include <string>

#include "runtime/text_encoding.h"

namespace orvane::test {

inline std::string SettingsFileText(const std::wstring& downloads, const std::wstring& p1,
                                    const std::wstring& p2, const char* openBrowser,
                                    const char* checkRom) {
    return "\xEF\xBB\xBF\r\nDownloadsFolder = " + ToUtf8(downloads) +
           "\r\nP1Folder = " + ToUtf8(p1) + "\r\nP2Folder = " + ToUtf8(p2) +
           "\r\nOpenBrowserOnStart = " + openBrowser + "\r\nCheckRom = " + checkRom + "\r\n";
}

}  // namespace orvane::test
