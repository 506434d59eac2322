#pragma once
// The user's Downloads known folder pointed elsewhere for a test, as a player who moved it
// (Properties, Location) has it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

// Points the Downloads known folder at the folder (which need not exist) for its lifetime,
// through the value under "User Shell Folders" that Windows follows, and puts the old value
// back at the end. That value belongs to the whole session and ignores USERPROFILE: tests
// that set it run alone (SERIAL). It works only under Wine, in the tests' own prefix: on
// Windows it touches nothing and fails the test.
class DownloadsKnownFolder {
  public:
    explicit DownloadsKnownFolder(const std::wstring& folder);
    ~DownloadsKnownFolder();
    DownloadsKnownFolder(const DownloadsKnownFolder&) = delete;
    DownloadsKnownFolder& operator=(const DownloadsKnownFolder&) = delete;

  private:
    struct Value {
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
    };
    // The value under the key (of HKEY_CURRENT_USER); nothing when there is none.
    static std::optional<Value> Read(const wchar_t* keyPath);
    static bool Write(const wchar_t* keyPath, const std::optional<Value>& value);

    std::optional<Value> oldUserValue_;
    std::optional<Value> oldCachedValue_;
    bool set_ = false;
};

}  // namespace orvane::test
