#pragma once
// A launcher installed in a folder of its own, with config.ini beside it and a downloads
// folder whose name holds an "&".
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "app/lobby_page.h"
#include "app/shell_state.h"
#include "app/toolkit_ids.h"
#include "runtime/text_encoding.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/launcher_process.h"
#include "tests/support/settings_file.h"
#include "tests/support/window_driver.h"

namespace orvane::test {

// How the launcher built with this project's settings opens the lobby page (the command
// line the stand-in cmd.exe records): the host is whatever the build was configured with.
inline std::string LobbyCommandLine() {
    return "\"cmd.exe\" /c start " + ToUtf8(LobbyPageAddress());
}

class ShellFixture {
  public:
    ShellFixture() { MakeFolder(Downloads()); }

    std::wstring Program() const { return root_ / L"Tarn_pvp_coop\\"; }
    std::wstring Downloads() const { return root_ / L"Downloads & co\\"; }
    std::wstring SettingsFile() const { return Program() + L"config.ini"; }
    std::wstring StandInCmd() const { return Program() + L"cmd.exe"; }
    const TempFolder& Root() const { return root_; }

    void WriteSettings(const char* openBrowser, const char* checkRom) {
        MakeFolder(Program());
        WriteBytes(SettingsFile(),
                   SettingsFileText(Downloads(), Program() + L"mednafen_p1\\",
                                    Program() + L"mednafen_p2\\", openBrowser, checkRom));
    }

    // Starts the launcher with the program folder as its current folder, with a stand-in
    // cmd.exe beside it that records how the lobby page would be opened.
    bool Start(const LauncherProcess::Environment& environment = {}) {
        MakeFolder(Program());
        InstallStandIn(StandInCmd());
        return launcher_.Start(Program(), Program(), environment);
    }

    LauncherProcess& Launcher() { return launcher_; }

  private:
    TempFolder root_;
    LauncherProcess launcher_;
};

// The colours of a message box's icon as it stands on the screen (the error icon is red,
// the information icon blue): 16, 64, or 0 when neither is clear.
inline int IconOnScreen(const MessageBoxInfo& box) {
    // The icon control's number differs between platforms; its style does not.
    HWND icon = nullptr;
    for (HWND child = ::GetWindow(box.window, GW_CHILD); child && !icon;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (ClassName(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
            ::IsWindowVisible(child)) {
            icon = child;
        }
    }
    if (!icon)
        return 0;
    RECT rect{};
    ::GetWindowRect(icon, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    int red = 0, blue = 0;
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int i = 0; bits && i < width * height; ++i) {
        const int b = pixels[4 * i], g = pixels[4 * i + 1], r = pixels[4 * i + 2];
        if (r > 150 && g < 110 && b < 110)
            ++red;
        if (b > 150 && r < 110)
            ++blue;
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (red > 20 && red > 4 * blue)
        return 16;
    if (blue > 20 && blue > 4 * red)
        return 64;
    return 0;
}

// The icon a message box shows: the driver's answer, or else, for a box of another process
// whose icon handle cannot be compared here, its colours on the screen once the box has been
// drawn (a window manager maps a new box first and has it paint afterwards). 0 when
// neither is clear.
inline int ShownIcon(const MessageBoxInfo& box) {
    if (box.icon != 0)
        return box.icon;
    int icon = 0;
    WaitUntil([&] { return (icon = IconOnScreen(box)) != 0; }, 3000);
    return icon;
}

// How many starts the stand-in recorded (each record ends with an empty line).
inline int RecordedStarts(const std::string& record) {
    int count = 0;
    for (std::string::size_type at = record.find("\n\n"); at != std::string::npos;
         at = record.find("\n\n", at + 2)) {
        ++count;
    }
    return count;
}

}  // namespace orvane::test
