/*
 * Makes Wine tell programs of one file name that they run on Windows 10, through the "Version"
 * value under that name's HKCU key, and puts the value back afterwards. The constructor saves the
 * old value, then writes "win10" and records in applied_ whether that worked; the destructor
 * restores or deletes the value only when applied_ is set.
 */
#include "tests/support/wine_windows_version.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvane::test {

namespace {

constexpr wchar_t kVersionValue[] = L"Version";

// The string value, or nothing when the key or the value is missing.
std::optional<std::wstring> ReadString(const std::wstring& keyPath) {
    wchar_t text[64] = {};
    // One wchar_t is held back so text keeps its zero terminator; a longer value fails and reads
    // as missing.
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), kVersionValue, RRF_RT_REG_SZ, nullptr,
                       text, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(text);
}

bool WriteString(const std::wstring& keyPath, const std::wstring& text) {
    // REG_SZ size counts the terminator: "win10" is 6 characters, 12 bytes.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, keyPath.c_str(), kVersionValue, REG_SZ,
                             text.c_str(), bytes) == ERROR_SUCCESS;
}

}  // namespace

bool UnderWine() {
    // Wine's own library answers to this name; Windows' does not.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

WineReportsWindows10::WineReportsWindows10(std::wstring exeName)
    : keyPath_(L"Software\\Wine\\AppDefaults\\" + std::move(exeName)) {
    if (!UnderWine())
        return;
    oldVersion_ = ReadString(keyPath_);
    applied_ = WriteString(keyPath_, L"win10");
    if (!applied_)
        ADD_FAILURE() << "could not set Wine's Windows version for "
                      << testing::PrintToString(keyPath_);
}

WineReportsWindows10::~WineReportsWindows10() {
    // Nothing was written (on Windows, or after a failed write), so there is nothing to undo.
    if (!applied_)
        return;
    if (oldVersion_)
        (void)WriteString(keyPath_, *oldVersion_);
    else
        (void)::RegDeleteKeyValueW(HKEY_CURRENT_USER, keyPath_.c_str(), kVersionValue);
}

}  // namespace orvane::test
