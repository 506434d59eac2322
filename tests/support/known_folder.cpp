#include "tests/support/known_folder.h"

#include <gtest/gtest.h>

namespace orvane::test {

namespace {

constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// Where Windows leaves the last path it gave out; put back too, so that nothing of the test
// remains.
constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kDownloadsValue[] = L"{374DE290-123F-4565-9164-39C4925E467B}";

// Wine's own library answers to this name; Windows' does not.
bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Key {
  public:
    explicit Key(const wchar_t* path) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                              nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~Key() {
        if (key_)
            ::RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

}  // namespace

std::optional<DownloadsKnownFolder::Value> DownloadsKnownFolder::Read(const wchar_t* keyPath) {
    const Key key(keyPath);
    DWORD size = 0;
    Value value;
    if (!key.get() || ::RegQueryValueExW(key.get(), kDownloadsValue, nullptr, &value.type, nullptr,
                                         &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    if (::RegQueryValueExW(key.get(), kDownloadsValue, nullptr, &value.type, value.bytes.data(),
                           &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
}

bool DownloadsKnownFolder::Write(const wchar_t* keyPath, const std::optional<Value>& value) {
    const Key key(keyPath);
    if (!key.get())
        return false;
    if (!value) {
        const LSTATUS deleted = ::RegDeleteValueW(key.get(), kDownloadsValue);
        return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
    }
    return ::RegSetValueExW(key.get(), kDownloadsValue, 0, value->type, value->bytes.data(),
                            static_cast<DWORD>(value->bytes.size())) == ERROR_SUCCESS;
}

DownloadsKnownFolder::DownloadsKnownFolder(const std::wstring& folder) {
    // On Windows the value is the developer's own: a run would move their real Downloads
    // folder, and a crash would leave it moved. Under Wine it belongs to the test prefix.
    if (!UnderWine()) {
        ADD_FAILURE() << "points the Downloads known folder only under Wine, never on Windows";
        return;
    }
    oldUserValue_ = Read(kUserShellFolders);
    oldCachedValue_ = Read(kShellFolders);
    // Windows stores these values to be expanded; this one names the folder outright.
    const std::wstring path =
        folder.size() > 3 && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
    const auto* bytes = reinterpret_cast<const BYTE*>(path.c_str());
    set_ = Write(kUserShellFolders,
                 Value{REG_EXPAND_SZ,
                       std::vector<BYTE>(bytes, bytes + (path.size() + 1) * sizeof(wchar_t))});
    if (!set_)
        ADD_FAILURE() << "cannot point the Downloads known folder elsewhere";
}

DownloadsKnownFolder::~DownloadsKnownFolder() {
    if (!set_)
        return;
    if (!Write(kUserShellFolders, oldUserValue_) || !Write(kShellFolders, oldCachedValue_))
        ADD_FAILURE() << "cannot put the Downloads known folder back";
}

}  // namespace orvane::test
