// What the launcher's start costs at the least, for the start-up benchmark to set the launcher
// beside: the same window as the launcher's first view (class style, icon, size, the ten
// controls in the message font, the settings view's seven hidden), the same tray icon, the
// same 2-second timer and the Tab keys, the same manifest; no settings, no folder, no COM.
// Its title is "Minimal window". WM_CLOSE ends it, taking the tray icon away.
//   minimal_window [folder]
// Given a folder, it also lists it once with FindFirstFileW/FindNextFileW after its first
// messages, on the window's thread in pieces of 1,000 names between messages, keeping
// nothing: what a plain listing leaves behind in the process, and the longest piece the
// window cannot answer during.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <iterator>
#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Minimal window";
constexpr wchar_t kClass[] = L"MinimalWindow";
constexpr int kInnerWidth = 460;
constexpr int kInnerHeight = 220;
constexpr UINT_PTR kTimer = 1;
constexpr UINT kIntervalMs = 2000;
constexpr UINT kTrayMessage = 12501;
constexpr UINT kTrayIconId = 0;
constexpr WORD kTabNext = 0x7E01;
constexpr WORD kTabPrevious = 0x7E02;
constexpr UINT kListMessage = WM_APP;
constexpr int kNamesPerPiece = 1000;

// The information view's text as the launcher shows it, with a downloads folder of the usual
// length.
constexpr wchar_t kInfoText[] =
    L"Лобби работает в браузере.\nПапка Загрузки вашего браузера:\n"
    L"C:\\Users\\player\\Downloads\\\n\nПравила:\n"
    L"\u2022 host / p1 \u2192 mednafen_p1\n\u2022 join / p2 \u2192 mednafen_p2\n"
    L"\nЛаунчер должен находиться в папке Tarn_pvp_coop.";

struct Minimal {
    UINT taskbarCreated = 0;
    NOTIFYICONDATAW tray{};
    std::wstring pattern;  // the folder to list once, "<folder>\\*"; empty: none
    HANDLE find = INVALID_HANDLE_VALUE;
};
Minimal State;

// One piece of the listing: the first call, or the next names; posts the next piece.
void ListPiece(HWND window) {
    WIN32_FIND_DATAW data;
    if (State.find == INVALID_HANDLE_VALUE) {
        State.find = ::FindFirstFileW(State.pattern.c_str(), &data);
        if (State.find != INVALID_HANDLE_VALUE)
            ::PostMessageW(window, kListMessage, 0, 0);
        return;
    }
    for (int i = 0; i < kNamesPerPiece; ++i) {
        if (!::FindNextFileW(State.find, &data)) {
            ::FindClose(State.find);
            State.find = INVALID_HANDLE_VALUE;
            State.pattern.clear();
            return;
        }
    }
    ::PostMessageW(window, kListMessage, 0, 0);
}

enum class Kind { Label, Button, CheckBox };

struct ControlRow {
    int id;
    Kind kind;
    int x, y, width, height;
    const wchar_t* text;
    bool settingsView;
};

// The launcher's controls in its creation (and Tab) order.
constexpr ControlRow kControls[] = {
    {0, Kind::Label, 10, 10, 440, 140, kInfoText, false},
    {1, Kind::Button, 10, 160, 200, 30, L"Открыть лобби", false},
    {2, Kind::Button, 250, 160, 200, 30, L"Настройки", false},
    {3, Kind::Button, 10, 170, 100, 30, L"Назад", true},
    {4, Kind::Button, 130, 170, 200, 30, L"Выбрать папку загрузок", true},
    {5, Kind::Button, 10, 120, 200, 30, L"Выбрать папку mednafen_p1", true},
    {6, Kind::Button, 250, 120, 200, 30, L"Выбрать папку mednafen_p2", true},
    {7, Kind::CheckBox, 10, 50, 300, 20, L"Открывать сайт-лобби в браузере при старте", true},
    {8, Kind::CheckBox, 10, 80, 300, 20, L"Проверять наличие ROM (рекомендуется)", true},
    {9, Kind::Button, 350, 170, 100, 30, L"Сохранить", true},
};

DWORD StyleOf(Kind kind) {
    switch (kind) {
        case Kind::Label:
            return WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | SS_LEFT;
        case Kind::Button:
            return WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
        case Kind::CheckBox:
            return WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
    }
    return 0;
}

void AddControls(HWND window, HINSTANCE instance, HFONT font) {
    for (const ControlRow& row : kControls) {
        const HWND control = ::CreateWindowExW(
            0, row.kind == Kind::Label ? L"Static" : L"Button", row.text, StyleOf(row.kind), row.x,
            row.y, row.width, row.height, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
        if (control == nullptr)
            continue;
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (row.kind == Kind::CheckBox)
            ::SendMessageW(control, BM_SETCHECK, row.id == 8 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // The information view: the settings view's controls hidden after all were made.
    for (const ControlRow& row : kControls) {
        if (row.settingsView)
            ::ShowWindow(::GetDlgItem(window, row.id), SW_HIDE);
    }
}

void CenterOnPrimaryScreen(HWND window) {
    RECT outer{};
    if (!::GetWindowRect(window, &outer))
        return;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == State.taskbarCreated && message != 0) {
        ::Shell_NotifyIconW(NIM_ADD, &State.tray);
        return 0;
    }
    switch (message) {
        case WM_TIMER:
        case kTrayMessage:
            return 0;
        case kListMessage:
            ListPiece(window);
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ::Shell_NotifyIconW(NIM_DELETE, &State.tray);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    if (wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        if (count > 1) {
            State.pattern = arguments[1];
            if (!State.pattern.empty() && State.pattern.back() != L'\\')
                State.pattern += L'\\';
            State.pattern += L'*';
        }
        ::LocalFree(arguments);
    }
    INITCOMMONCONTROLSEX commonControls{};
    commonControls.dwSize = sizeof(commonControls);
    commonControls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&commonControls);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    ACCEL keys[] = {{FVIRTKEY, VK_TAB, kTabNext}, {FVIRTKEY | FSHIFT, VK_TAB, kTabPrevious}};
    const HACCEL tabKeys = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
    State.taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClass;
    if (::RegisterClassExW(&windowClass) == 0)
        return 1;
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, kInnerWidth, kInnerHeight};
    ::AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    const HWND window =
        ::CreateWindowExW(0, kClass, kTitle, kStyle, 0, 0, outer.right - outer.left,
                          outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    CenterOnPrimaryScreen(window);
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
    AddControls(window, instance,
                font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    ::SetTimer(window, kTimer, kIntervalMs, nullptr);

    const auto icon = static_cast<HICON>(::LoadImageW(instance, L"#1", IMAGE_ICON, 16, 16, 0));
    State.tray.cbSize = sizeof(State.tray);
    State.tray.hWnd = window;
    State.tray.uID = kTrayIconId;
    State.tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    State.tray.uCallbackMessage = kTrayMessage;
    State.tray.hIcon = icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
    ::lstrcpynW(State.tray.szTip, kTitle, static_cast<int>(std::size(State.tray.szTip)));
    ::Shell_NotifyIconW(NIM_ADD, &State.tray);
    // Handled after the messages sent meanwhile, such as a probe's first WM_NULL.
    if (!State.pattern.empty())
        ::PostMessageW(window, kListMessage, 0, 0);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (tabKeys && ::TranslateAcceleratorW(window, tabKeys, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (icon)
        ::DestroyIcon(icon);
    if (tabKeys)
        ::DestroyAcceleratorTable(tabKeys);
    if (font)
        ::DeleteObject(font);
    return 0;
}
