// The least a program can do to notice new lobby files: a window with a 2-second timer
// that lists the folder with "*.bat" at every tick. The benchmark sets the launcher
// beside it.   bare_lister <folder>
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr UINT kIntervalMs = 2000;
std::wstring Pattern;

void ListFolder() {
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW(Pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::size_t files = 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            ListFolder();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2)
        return 1;
    Pattern = arguments[1];
    ::LocalFree(arguments);
    if (!Pattern.empty() && Pattern.back() != L'\\')
        Pattern += L'\\';
    Pattern += L"*.bat";

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BareListerWindow";
    ::RegisterClassW(&windowClass);
    const HWND window =
        ::CreateWindowW(L"BareListerWindow", L"Bare lister", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 300, 100, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetTimer(window, kTimer, kIntervalMs, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
