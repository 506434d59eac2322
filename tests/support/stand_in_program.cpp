// Stands in for an emulator or for cmd.exe in tests: appends how it was started (its
// command line and working folder) to "<own path>.record.txt", then exits; while a file
// "<own path>.hold" exists, it runs on, as an emulator does for the length of a match.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

}  // namespace

int wmain() {
    wchar_t self[32768];
    const DWORD selfLength = ::GetModuleFileNameW(nullptr, self, 32768);
    wchar_t folder[32768];
    const DWORD folderLength = ::GetCurrentDirectoryW(32768, folder);
    const std::string record =
        Utf8(::GetCommandLineW()) + "\n" + Utf8(std::wstring(folder, folderLength)) + "\n\n";
    const std::wstring recordPath = std::wstring(self, selfLength) + L".record.txt";
    // Several starts may race; retry while another one holds the record file.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = ::CreateFileW(recordPath.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
            ::CloseHandle(file);
            const std::wstring hold = std::wstring(self, selfLength) + L".hold";
            while (::GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES)
                ::Sleep(20);
            return 0;
        }
        ::Sleep(10);
    }
    return 1;
}
