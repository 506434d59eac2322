// The real launcher's boxes on a desktop where the player looks at another program: a box
// comes up above the maximised, active window of a browser and stays above it (topmost),
// whether the launcher's window is shown, minimised or hidden in the tray. Checked where the
// window manager keeps it: its stacking order and the states it gives the box's window.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/shell_fixture.h"
#include "tests/support/x_desktop.h"

namespace orvane::test {
namespace {

constexpr int kTickMs = static_cast<int>(kScanIntervalMs);
constexpr UINT kComeForward = WM_APP + 1;

// A window of another program (this test program) that fills the screen and takes the
// activation, as a browser does. It runs its own message loop on a thread of its own, so
// that it answers while the test waits.
class BrowserWindow {
  public:
    BrowserWindow() {
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Run(); });
        ::WaitForSingleObject(ready_, 10000);
    }
    ~BrowserWindow() {
        if (window_)
            ::PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
        ::CloseHandle(ready_);
    }
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    HWND Handle() const { return window_; }
    DWORD CreateError() const { return createError_; }

    // Activates the window and waits until it is active, maximised and on top of what the
    // window manager stacks.
    bool ComeForward() {
        ::PostMessageW(window_, kComeForward, 0, 0);
        const auto mine = XWindowOf(window_);
        return mine && WaitUntil(
                           [&] {
                               const std::vector<XWindow> order = StackingOrder();
                               return ::GetForegroundWindow() == window_ && ::IsZoomed(window_) &&
                                      !order.empty() && order.back() == *mine;
                           },
                           10000);
    }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kComeForward) {
            ::SetForegroundWindow(window);
            return 0;
        }
        if (message == WM_DESTROY)
            ::PostQuitMessage(0);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OrvaneTestBrowser";
        windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&windowClass);
        window_ =
            ::CreateWindowExW(0, windowClass.lpszClassName, L"Lobby - Browser", WS_OVERLAPPEDWINDOW,
                              0, 0, 800, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
        createError_ = window_ ? 0 : ::GetLastError();
        if (window_) {
            ::ShowWindow(window_, SW_SHOWMAXIMIZED);
            ::SetForegroundWindow(window_);
        }
        ::SetEvent(ready_);
        MSG message;
        while (window_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    HANDLE ready_ = nullptr;
    HWND window_ = nullptr;
    DWORD createError_ = 0;
    std::thread thread_;
};

// Which window is in front, for a failure's message: its class, title and process.
std::string ForegroundDescription() {
    HWND foreground = ::GetForegroundWindow();
    if (!foreground)
        return "none";
    wchar_t className[64] = {};
    wchar_t title[64] = {};
    ::GetClassNameW(foreground, className, 64);
    ::GetWindowTextW(foreground, title, 64);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(foreground, &processId);
    return testing::PrintToString(std::wstring(className)) + " " +
           testing::PrintToString(std::wstring(title)) + " process " + std::to_string(processId);
}

// The desktop's state, for a failure's message: whether its window answers, and which desktop
// processes run.
std::string DesktopDescription() {
    std::string text = "desktop window " + std::to_string(::IsWindow(::GetDesktopWindow()));
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        if (::lstrcmpiW(entry.szExeFile, L"explorer.exe") == 0)
            text += ", explorer " + std::to_string(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    return text;
}

bool HasState(XWindow window, const std::string& state) {
    const std::vector<std::string> states = WindowStates(window);
    return std::find(states.begin(), states.end(), state) != states.end();
}

TEST(BoxInFront, AboveAMaximisedActiveWindowOfAnotherProgramInEachWindowState) {
    struct Case {
        const char* state;
        const wchar_t* lobbyFile;
        std::function<bool(HWND)> enter;  // puts the launcher's window in the state
        std::function<bool(HWND)> holds;
    };
    const auto shown = [](HWND w) { return ::IsWindowVisible(w) && !::IsIconic(w); };
    const auto minimised = [](HWND w) { return ::IsWindowVisible(w) && ::IsIconic(w); };
    const auto hidden = [](HWND w) { return !::IsWindowVisible(w); };
    const Case cases[] = {
        {"shown", L"host_shown.bat", [](HWND) { return true; }, shown},
        {"minimised", L"host_minimised.bat",
         [&](HWND w) {
             ::PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
             return WaitUntil([&] { return minimised(w); }, 5000);
         },
         minimised},
        {"hidden in the tray", L"host_hidden.bat",
         [&](HWND w) {
             PostTrayNotification(w, 0, WM_LBUTTONDOWN);
             return WaitUntil([&] { return hidden(w); }, 5000);
         },
         hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ShellFixture shell;
        shell.WriteSettings("0", "1");
        ASSERT_TRUE(shell.Start());
        HWND window = shell.Launcher().MainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, ControlId::InfoLabel)); }));
        ASSERT_TRUE(c.enter(window));
        // Opened now, as the player opens the lobby, so that it is the active window.
        BrowserWindow browser;
        ASSERT_NE(browser.Handle(), nullptr)
            << "error " << browser.CreateError() << "; " << DesktopDescription();
        ASSERT_TRUE(browser.ComeForward())
            << "the browser's window is not in front: foreground "
            << (::GetForegroundWindow() == browser.Handle()) << " zoomed "
            << ::IsZoomed(browser.Handle()) << " x " << XWindowOf(browser.Handle()).value_or(0)
            << " stack " << testing::PrintToString(StackingOrder());

        // A lobby file naming no program: the launcher says so in a box.
        WriteBytes(shell.Downloads() + c.lobbyFile, "@echo off\r\necho no program here\r\n");
        const auto box = WaitForMessageBox(shell.Launcher().ProcessId(), 3 * kTickMs);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, L"Не удалось определить исполняемый файл в BAT.");
        EXPECT_TRUE(box->topmost);
        const auto boxWindow = XWindowOf(box->window);
        ASSERT_TRUE(boxWindow.has_value());
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::vector<XWindow> order = StackingOrder();
                return !order.empty() && order.back() == *boxWindow;
            },
            5000))
            << "the box is not on top of the window manager's stacking";
        EXPECT_TRUE(WaitUntil([&] { return HasState(*boxWindow, "_NET_WM_STATE_ABOVE"); }, 5000))
            << "the window manager does not keep the box above other windows";
        EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == box->window; }, 5000))
            << "in front: " << ForegroundDescription() << ", the launcher is process "
            << shell.Launcher().ProcessId() << "; " << DesktopDescription();

        PressOk(box->window);
        // The box leaves the launcher's window as it was.
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 5000));
        EXPECT_TRUE(c.holds(window));
        PostClose(window);
        EXPECT_EQ(shell.Launcher().WaitForExit(), std::optional<DWORD>(0));
    }
}

}  // namespace
}  // namespace orvane::test
