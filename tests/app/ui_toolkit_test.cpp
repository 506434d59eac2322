/*
 * Drives the window toolkit on the test's own thread with real Win32 messages and checks which
 * events WaitEvent hands out, and in what order. Repeated timer ticks collapse into one event, the
 * program's own changes to controls give none, and closing, tray notices and signalled handles
 * each give theirs. A ToolkitInUse member sets the toolkit up before the fixture window opens and
 * releases it only after the window's object is gone. TakeEvents ends each batch by posting a
 * marker tick and reading until it comes back. Further tests check sizing, centring, styles,
 * fonts, tab order and that nothing is left behind.
 */
#include "app/ui_toolkit.h"

#include "app/event_queue.h"
#include "app/tab_navigation.h"
#include "app/tray_icon.h"
#include "runtime/unique_handles.h"
#include "tests/support/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace test {

// A tick of this timer, posted after the messages of a test, marks the end of the batch:
// when WaitEvent gives it, every event that the earlier messages caused has been handed out.
constexpr UINT_PTR kEndOfBatchTimer = 77;

// Runs the event wait as the program's loop does and returns the events it gave, with the
// window number left 0 (the logic never sees it).
std::vector<Event> TakeEvents(HWND window) {
    // Posted after the test's own messages, so the marker is reached only once those have been
    // handled.
    PostMessageW(window, WM_TIMER, kEndOfBatchTimer, 0);
    std::vector<Event> events;
    for (;;) {
        // WaitEvent can return kind None for messages that cause no event. Those are dropped
        // rather than collected.
        Event event = WaitEvent();
        // The marker ends the batch and is not among the returned events.
        if (event.kind == EventKind::Timer && event.source == static_cast<int>(kEndOfBatchTimer))
            break;
        if (event.kind != EventKind::None) {
            // Clearing the window lets expected values leave out the handle.
            event.window = 0;
            events.push_back(event);
        }
    }
    return events;
}

// The event of a mouse action on tray icon 3.
Event TrayNotice(TrayAction action) {
    // Source 3 is the icon number, the window is 0 as in TakeEvents, and the detail is the
    // action's number.
    return {EventKind::Tray, 3, 0, static_cast<int>(action)};
}

// Dispatches the thread's messages for a while without taking events, as a modal message
// box does while it is open.
void PumpLikeAModalBox(DWORD milliseconds) {
    // The tick counts are unsigned DWORDs, so the difference stays right even if the counter wraps
    // during the pump.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        // Messages are dispatched straight to the window procedure without WaitEvent, so whatever
        // it records waits, as it would behind an open modal box.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps up to 10 ms or until input arrives, so the loop does not spin while the queue is
        // empty.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::vector<HWND> WindowsOfThisThread() {
    std::vector<HWND> found;
    // The pointer to found travels through the LPARAM, and the callback casts it back to add each
    // window.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // The second loop walks message-only windows under HWND_MESSAGE, which belong to every thread.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        // Only windows owned by this thread are kept.
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            found.push_back(window);
        }
    }
    return found;
}

// The toolkit for as long as the object lives; windows made after it go before it.
struct ToolkitInUse {
    ToolkitInUse() { InitToolkit(); }
    ~ToolkitInUse() { ReleaseToolkit(); }
    // Copying is disabled so ReleaseToolkit runs once for each InitToolkit.
    ToolkitInUse(const ToolkitInUse&) = delete;
    ToolkitInUse& operator=(const ToolkitInUse&) = delete;
};

class ToolkitWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The numbers are the inner size. An ASSERT failure in SetUp stops the test before its
        // body runs.
        ASSERT_TRUE(frame_.Open(460, 220, L"Окно проверки"));
        window_ = frame_.Handle();
        // Drains what opening queued so each test starts from an empty batch.
        TakeEvents(window_);  // whatever opening the window queued
    }

    // Declared before frame_, so it is built first and destroyed last. The window goes before the
    // toolkit is released.
    const ToolkitInUse toolkit_;
    Window frame_{WindowId{0}};
    HWND window_ = nullptr;
};

TEST_F(ToolkitWindow, TimerTicksPilingUpWhileNobodyWaitsLeaveOneEvent) {
    // A 10 ms timer ticks many times during the 300 ms pump, while nobody takes events.
    frame_.StartTimer(TimerId{1}, 10);
    PumpLikeAModalBox(300);
    // Killed with the Win32 call and the plain number 1, so no tick can come after the pump. This
    // relies on StartTimer using the TimerId number as the Win32 timer id.
    KillTimer(window_, 1);
    // All the ticks from the pump must come out as a single Timer event.
    EXPECT_EQ(TakeEvents(window_), (std::vector<Event>{{EventKind::Timer, 1, 0, 0}}));
}

TEST_F(ToolkitWindow, AStoppedTimerTicksNoMore) {
    frame_.StartTimer(TimerId{2}, 10);
    PumpLikeAModalBox(100);
    frame_.StopTimer(TimerId{2});
    (void)TakeEvents(window_);
    PumpLikeAModalBox(100);
    // With the timer stopped, a further 100 ms of pumping must give nothing.
    EXPECT_EQ(TakeEvents(window_), std::vector<Event>{});
}

// Events keep the order of their messages; a timer whose event waits already adds none.
TEST_F(ToolkitWindow, EventsOfDifferentMessagesKeepTheirOrderAndATimerWaitsOnce) {
    const HWND button = NewButton(frame_, ControlId{4}, 10, 10, 100, 30, L"Кнопка").Handle();
    const WPARAM focusNotice = MAKEWPARAM(4, BN_SETFOCUS);
    // Timer 1 is posted three times, yet only one of its events is expected. The later ticks come
    // while that event still waits.
    PostMessageW(window_, WM_TIMER, 1, 0);
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    PostMessageW(window_, WM_TIMER, 1, 0);
    PostMessageW(window_, WM_TIMER, 1, 0);
    // A focus notice from the same button gives a Control event of its own, whose detail is the
    // notification code.
    PostMessageW(window_, WM_COMMAND, focusNotice, reinterpret_cast<LPARAM>(button));
    PostMessageW(window_, WM_TIMER, 2, 0);
    // The window procedure handles everything here, and TakeEvents only hands out what was
    // recorded.
    PumpLikeAModalBox(50);
    EXPECT_EQ(TakeEvents(window_), (std::vector<Event>{{EventKind::Timer, 1, 0, 0},
                                                       {EventKind::Control, 4, 0, BN_CLICKED},
                                                       {EventKind::Control, 4, 0, BN_SETFOCUS},
                                                       {EventKind::Timer, 2, 0, 0}}));
}

TEST_F(ToolkitWindow, OnlyTheUserChangingACheckBoxGivesAnEvent) {
    const CheckBox box = NewCheckBox(frame_, ControlId{7}, 10, 50, 300, 20, L"Флажок");
    ASSERT_NE(box.Handle(), nullptr);

    // Setting the check state and the text from code must not show up as user events.
    box.SetChecked(true);
    EXPECT_TRUE(box.IsChecked());
    box.SetText(L"Другой текст");
    box.SetChecked(false);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(WindowText(box.Handle()), L"Другой текст");
    EXPECT_EQ(TakeEvents(window_), std::vector<Event>{});

    // A click as a user makes it gives one Control event for id 7, with detail 0, the BN_CLICKED
    // code.
    Click(box.Handle());
    EXPECT_EQ(TakeEvents(window_), (std::vector<Event>{{EventKind::Control, 7, 0, 0}}));
    EXPECT_TRUE(box.IsChecked()) << "the box ticks itself when clicked";
}

TEST_F(ToolkitWindow, CloseGivesAnEventAndLeavesTheWindowOpen) {
    // The close is posted and not sent, so it reaches the window through the queue.
    PostClose(window_);
    EXPECT_EQ(TakeEvents(window_), (std::vector<Event>{{EventKind::Close, 0, 0, 0}}));
    // Closing gives only the event; the window stays open until the program acts on it.
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(frame_.Handle(), window_);
}

// Destroyed by someone else, the window is gone for its object too: the handle, which
// Windows may give to another window, is never used again.
TEST_F(ToolkitWindow, AWindowDestroyedBehindItsObjectIsForgotten) {
    // The window is destroyed directly, bypassing frame_.
    ASSERT_TRUE(DestroyWindow(window_));
    // The object notices the destruction and drops its handle.
    EXPECT_EQ(frame_.Handle(), nullptr);
    // With no handle left, these calls must neither reach another window nor create a new one.
    frame_.StartTimer(TimerId{1}, 10);
    frame_.SetHidden(false);
    // A control cannot be made on a forgotten window, so its handle is null.
    EXPECT_EQ(NewButton(frame_, ControlId{1}, 10, 10, 100, 30, L"Кнопка").Handle(), nullptr);
    // Nothing is left on this thread, message-only windows included.
    EXPECT_EQ(WindowsOfThisThread(), std::vector<HWND>{});
}

TEST_F(ToolkitWindow, TrayNoticesGiveButtonPressesAndDoubleClicksOnly) {
    // Moves, button releases, the middle button and the context menu notice must all be dropped.
    const UINT notices[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,   WM_LBUTTONDBLCLK,
                            WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_RBUTTONDBLCLK,
                            WM_RBUTTONUP, WM_MBUTTONDOWN, WM_CONTEXTMENU, WM_MOUSEMOVE};
    for (UINT notice : notices)
        PostTrayNotification(window_, 3, notice);
    EXPECT_EQ(TakeEvents(window_),
              (std::vector<Event>{
                  TrayNotice(TrayAction::LeftDown), TrayNotice(TrayAction::LeftDoubleClick),
                  TrayNotice(TrayAction::RightDown), TrayNotice(TrayAction::RightDoubleClick)}));
}

TEST_F(ToolkitWindow, ATrayNoticeSentFromAnotherThreadEndsTheWait) {
    // The shell sends its notices; a sent message alone does not end GetMessageW.
    UniqueKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread shell([&] {
        Sleep(100);
        // SendMessageW from another thread returns only after the window procedure on the test
        // thread has handled the message. So the wait must take sent messages, not just posted
        // ones.
        SendMessageW(window_, kTrayNotifyMessage, 0, WM_LBUTTONDOWN);
        // Only when the wait did not end: lets the test fail instead of hanging.
        if (WaitForSingleObject(done.get(), 3000) == WAIT_TIMEOUT) {
            // The fallback marker ends the loop below, and the test then fails on the kind instead
            // of hanging.
            PostMessageW(window_, WM_TIMER, kEndOfBatchTimer, 0);
        }
    });
    Event event;
    // Waits until either the tray event or the fallback marker comes.
    do {
        event = WaitEvent();
    } while (event.kind != EventKind::Tray && event.kind != EventKind::Timer);
    // Setting done lets the helper finish without posting the marker.
    SetEvent(done.get());
    shell.join();
    // A Timer here means the wait did not end on the sent notice.
    EXPECT_EQ(event.kind, EventKind::Tray);
    EXPECT_EQ(event.Tray(), TrayAction::LeftDown);
}

TEST_F(ToolkitWindow, ASignalledHandleEndsTheWaitWithItsIndex) {
    UniqueKernelHandle first(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle second(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE handles[] = {first.get(), second.get()};
    // Set from another thread while the wait blocks, with no window message to end it.
    std::thread setter([&] {
        Sleep(100);
        // Only the second handle is set, so the expected index is 1.
        SetEvent(second.get());
        // Only when the wait did not end: lets the test fail instead of hanging.
        if (WaitForSingleObject(first.get(), 3000) == WAIT_TIMEOUT)
            PostMessageW(window_, WM_TIMER, kEndOfBatchTimer, 0);
    });
    Event event;
    do {
        // The wait takes window messages and the two handles together, and a set handle gives a
        // Signalled event.
        event = WaitEvent(handles);
    } while (event.kind == EventKind::None);
    SetEvent(first.get());
    setter.join();
    // For a Signalled event, the source holds the index of the handle in the array that was
    // passed.
    EXPECT_EQ(event, (Event{EventKind::Signalled, 1, 0, 0}));
    EXPECT_EQ(event.HandleIndex(), 1u);
}

TEST_F(ToolkitWindow, WindowMessagesComeFirstAndAHandleThatStaysSignalledHoldsNoneUp) {
    UniqueKernelHandle quiet(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Set from the start and never reset, so every wait could report it at once.
    UniqueKernelHandle busy(CreateEventW(nullptr, TRUE, TRUE, nullptr));  // never reset
    const HANDLE handles[] = {quiet.get(), busy.get()};
    PostMessageW(window_, WM_TIMER, 1, 0);
    PostClose(window_);
    std::vector<Event> events;
    // At most ten waits, so a wait that keeps returning None cannot hang the test.
    for (int i = 0; i < 10 && events.size() < 3; ++i) {
        if (const Event event = WaitEvent(handles); event.kind != EventKind::None)
            events.push_back(event);
    }
    // Both posted messages come out before the always-set handle, and in the order they were
    // posted.
    EXPECT_EQ(events, (std::vector<Event>{{EventKind::Timer, 1, 0, 0},
                                          {EventKind::Close, 0, 0, 0},
                                          {EventKind::Signalled, 1, 0, 0}}));

    // A tray notice sent from another thread is handed out though the handle stays signalled.
    std::thread shell([&] { SendMessageW(window_, kTrayNotifyMessage, 3, WM_LBUTTONDOWN); });
    Event event;
    // Limits the wait to three seconds, so a notice that is never handed out ends as a failure
    // instead of a hang.
    const ULONGLONG end = GetTickCount64() + 3000;
    // Each call may return Signalled for busy. The loop goes on until the sent notice comes
    // through.
    while (event.kind != EventKind::Tray && GetTickCount64() < end)
        event = WaitEvent(handles);
    shell.join();
    EXPECT_EQ(event, TrayNotice(TrayAction::LeftDown));
}

// Fixes the number of each EventKind, so any change to the enum's numbering fails here.
TEST(EventKinds, KeepTheirNumbers) {
    EXPECT_EQ(static_cast<int>(EventKind::None), 0);
    EXPECT_EQ(static_cast<int>(EventKind::Control), 13100);
    EXPECT_EQ(static_cast<int>(EventKind::Tray), 13102);
    EXPECT_EQ(static_cast<int>(EventKind::Timer), 13110);
    EXPECT_EQ(static_cast<int>(EventKind::Close), 13116);
    EXPECT_EQ(static_cast<int>(EventKind::Signalled), 13120);
}

TEST_F(ToolkitWindow, ShowingAfterHidingRestoresMinimisedAndMaximisedStates) {
    struct Case {
        const char* name;
        int before;
        bool iconic;
        bool zoomed;
    };
    const Case cases[] = {
        {"normal", SW_SHOWNORMAL, false, false},
        {"minimised", SW_MINIMIZE, true, false},
        {"maximised", SW_MAXIMIZE, false, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a normal, shown window before entering its own state.
        ShowWindow(window_, SW_SHOWNORMAL);
        ShowWindow(window_, c.before);
        frame_.SetHidden(true);
        EXPECT_FALSE(IsWindowVisible(window_)) << c.name;
        frame_.SetHidden(false);
        EXPECT_TRUE(IsWindowVisible(window_)) << c.name;
        // The Win32 calls return a BOOL, so comparing with FALSE turns the result into a bool.
        EXPECT_EQ(IsIconic(window_) != FALSE, c.iconic) << c.name;
        EXPECT_EQ(IsZoomed(window_) != FALSE, c.zoomed) << c.name;
    }
}

TEST_F(ToolkitWindow, InnerSizeFrameAndCentringOnThePrimaryScreen) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int width;
        int height;
    };
    // The last case asks for twice the screen size, to check the centring when the window does not
    // fit.
    const Case cases[] = {{460, 220}, {301, 99}, {screenWidth * 2, screenHeight * 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Window frame(WindowId{1});
        ASSERT_TRUE(frame.Open(c.width, c.height, L"Размер"));
        const HWND window = frame.Handle();
        const RECT outer = OuterRect(window);
        const int outerWidth = outer.right - outer.left;
        const int outerHeight = outer.bottom - outer.top;
        // The inner size is checked only when it fits, since a window larger than the screen may
        // be shrunk.
        if (c.width < screenWidth) {
            EXPECT_EQ(ClientSize(window).cx, c.width);
            EXPECT_EQ(ClientSize(window).cy, c.height);
        }
        // Centred, and clamped to the screen edge: a screen 1920 wide and an outer width of 480
        // give a left edge of 720, and any outer width of 1920 or more gives 0.
        EXPECT_EQ(outer.left, (screenWidth - std::min(outerWidth, screenWidth)) / 2);
        EXPECT_EQ(outer.top, (screenHeight - std::min(outerHeight, screenHeight)) / 2);
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        // It has a caption, a system menu and a minimise box, but no maximise box or sizing
        // border, so the size stays fixed.
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
        EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
        EXPECT_EQ(WindowText(window), L"Размер");
    }
}

TEST_F(ToolkitWindow, ControlsHaveTheirKindsAndTheMessageFont) {
    NONCLIENTMETRICSW metrics{};
    // cbSize must be set before the call, or SystemParametersInfoW does not fill the structure.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));

    struct Case {
        HWND control;
        const wchar_t* className;
        LONG_PTR mustHave;
        LONG_PTR mustNotHave;
    };
    const Case cases[] = {
        {NewLabel(frame_, ControlId{0}, 10, 10, 440, 140, L"Tom & Jerry").Handle(), L"Static",
         WS_VISIBLE | WS_GROUP | SS_NOPREFIX, WS_TABSTOP | SS_TYPEMASK},
        {NewButton(frame_, ControlId{1}, 10, 160, 200, 30, L"Кнопка").Handle(), L"Button",
         WS_VISIBLE | WS_TABSTOP, BS_TYPEMASK},
        {NewCheckBox(frame_, ControlId{7}, 10, 50, 300, 20, L"Флажок").Handle(), L"Button",
         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr);
        SCOPED_TRACE(testing::Message() << GetDlgCtrlID(c.control));
        EXPECT_EQ(GetParent(c.control), window_);
        EXPECT_EQ(ClassName(c.control), c.className);
        const LONG_PTR style = GetWindowLongPtrW(c.control, GWL_STYLE);
        EXPECT_EQ(style & c.mustHave, c.mustHave);
        // Bits that appear in both masks are treated as required only.
        EXPECT_EQ(style & c.mustNotHave & ~c.mustHave, 0);

        LOGFONTW font{};
        // WM_GETFONT returns the font the toolkit set on the control, and GetObjectW reads its
        // description.
        const auto handle = reinterpret_cast<HFONT>(SendMessageW(c.control, WM_GETFONT, 0, 0));
        ASSERT_TRUE(GetObjectW(handle, sizeof(font), &font));
        EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName);
        // The face and the height must both match the system message font.
        EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
    }
    // ControlOf finds a control by its id under the window.
    EXPECT_EQ(WindowText(ControlOf(window_, 0)), L"Tom & Jerry");
    EXPECT_EQ(GetDlgCtrlID(ControlOf(window_, 7)), 7);
}

TEST_F(ToolkitWindow, TabAndShiftTabMoveTheFocusOverShownEnabledControls) {
    NewLabel(frame_, ControlId{0}, 10, 10, 440, 20, L"Метка");
    NewButton(frame_, ControlId{1}, 10, 40, 100, 30, L"Один");
    NewButton(frame_, ControlId{2}, 120, 40, 100, 30, L"Два");
    // Three controls must be skipped: the hidden button 3, button 5 once disabled, and the label
    // 0, which is not a tab stop.
    NewButton(frame_, ControlId{3}, 230, 40, 100, 30, L"Скрытая").SetHidden(true);
    NewCheckBox(frame_, ControlId{4}, 10, 80, 200, 20, L"Флажок");
    NewButton(frame_, ControlId{5}, 10, 110, 100, 30, L"Выключена");
    NewButton(frame_, ControlId{6}, 120, 110, 100, 30, L"Шесть");
    EnableWindow(ControlOf(window_, 5), FALSE);
    SetForegroundWindow(window_);
    // The focus starts on the window itself, so the first Tab goes to the first eligible control.
    SetFocus(window_);

    struct Step {
        bool shift;
        int focused;
    };
    const Step steps[] = {
        {false, 1}, {false, 2}, {false, 4}, {false, 6}, {false, 1},  // wraps, skips the label
        {true, 6},  {true, 4},  {true, 2},  {true, 1},  {true, 6},
    };
    BYTE keys[256] = {};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        GetKeyboardState(keys);
        // The high bit marks Shift as pressed in the thread's key state, which the Tab handling
        // reads.
        keys[VK_SHIFT] = steps[i].shift ? 0x80 : 0;
        SetKeyboardState(keys);
        // Tab is posted to the focused control. Moving the focus must not give an event.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        EXPECT_EQ(TakeEvents(window_), std::vector<Event>{}) << "step " << i;
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), steps[i].focused) << "step " << i;
    }
    // Shift is released again so that later tests do not see it held down.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST(Toolkit, ObjectsLeaveNoWindowNorTrayIconBehind) {
    // This only holds if the earlier tests left no windows on this thread.
    ASSERT_EQ(WindowsOfThisThread(), std::vector<HWND>{});
    InitToolkit();
    HWND window = nullptr;
    {
        Window frame(WindowId{0});
        ASSERT_TRUE(frame.Open(200, 100, L"Окно"));
        window = frame.Handle();
        NewButton(frame, ControlId{1}, 10, 10, 100, 30, L"Кнопка");
        // The tray icon is destroyed at the end of the scope, before the window it belongs to.
        const TrayIcon tray(frame);
        ASSERT_TRUE(TrayIconExists(window, NumberOf(TrayIconId::Launcher)));
    }
    // Leaving the scope destroys the window, its controls and its tray icon.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(TrayIconExists(window, NumberOf(TrayIconId::Launcher)));
    EXPECT_EQ(WindowsOfThisThread(), std::vector<HWND>{});
    ReleaseToolkit();

    // The layer can be set up again after a release.
    InitToolkit();
    {
        Window frame(WindowId{0});
        EXPECT_TRUE(frame.Open(200, 100, L"Окно"));
    }
    ReleaseToolkit();
}

TEST(TabOrder, FindsTheNextEligibleControlWrappingAround) {
    // An empty value means no control, whether for the current focus or for the result.
    constexpr std::optional<std::size_t> kNone;
    struct Case {
        std::vector<bool> eligible;
        std::optional<std::size_t> current;
        bool backward;
        std::optional<std::size_t> next;
    };
    const Case cases[] = {
        {{false, true, true, false, true}, 1, false, 2},
        {{false, true, true, false, true}, 2, false, 4},
        {{false, true, true, false, true}, 4, false, 1},
        {{false, true, true, false, true}, 1, true, 4},
        {{false, true, true, false, true}, 4, true, 2},
        {{false, true, true, false, true}, kNone, false, 1},  // nothing focused yet
        {{false, true, true, false, true}, kNone, true, 4},
        {{false, true, true, false, true}, 3, false, 4},  // focus on a hidden control
        {{false, true, true, false, true}, 7, false, 1},  // not one of these controls
        {{false, true, true, false, true}, 7, true, 4},
        {{true}, 0, false, 0},
        {{true}, 0, true, 0},
        {{false, false}, 0, false, kNone},
        {{}, kNone, false, kNone},
    };
    // Each case gives the eligibility of each control, the current index and the direction. The
    // next eligible index wraps around the ends. An index that is ineligible or out of range
    // counts as if nothing were focused.
    for (const Case& c : cases) {
        EXPECT_EQ(NextTabStop(c.eligible, c.current, c.backward), c.next)
            << "current " << testing::PrintToString(c.current)
            << (c.backward ? " backward" : " forward");
    }
}

}  // namespace test
}  // namespace orvane
