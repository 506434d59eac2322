// The messenger with real boxes on their own thread, answered from outside while this thread
// goes on and takes their ends as the launcher's loop does; and what the tray says of the
// messages that wait.
#include "app/messenger.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/tray_icon.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/window_driver.h"

namespace orvane {
namespace {

PlayerMessage Message(const wchar_t* text) {
    return {L"Ошибка", text, kMessageError};
}

// The boxes of this process now.
int OpenBoxes() {
    // The count goes to the callback through LPARAM because a lambda without captures converts to
    // the plain function pointer EnumWindows needs.
    int count = 0;
    ::EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            DWORD processId = 0;
            ::GetWindowThreadProcessId(window, &processId);
            // "#32770" is the system dialog class that message boxes use. Hidden windows and other
            // processes' windows are skipped.
            if (processId == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
                test::ClassName(window) == L"#32770") {
                ++*reinterpret_cast<int*>(found);
            }
            // Returning TRUE keeps the enumeration going over every top-level window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// Waits for the open box to close, as the loop does, and hands its end to the messenger.
bool TakeBoxEnd(Messenger& messenger) {
    WaitHandles handles;
    messenger.AddWaitHandles(handles);
    // While a box is open, the messenger must add exactly one handle, tagged BoxClosed. Anything
    // else returns false, so the caller's ASSERT fails.
    if (handles.Handles().size() != 1 || handles.What(0) != WaitFor::BoxClosed)
        return false;
    // The 10-second cap makes a box that never closes fail the test instead of hanging it.
    if (::WaitForSingleObject(handles.Handles()[0], 10000) != WAIT_OBJECT_0)
        return false;
    // Called only after the handle is signalled, as the loop does. It delivers the answer and lets
    // the next waiting box appear.
    messenger.BoxClosed();
    return true;
}

TEST(Messenger, ShowsOneBoxAtATimeAndHandsTheAnswerBackOnTheCallersThread) {
    // No matches run, so no box waits for one's end; the waiting notices are ignored.
    Messenger messenger([] { return std::vector<Milliseconds>{}; }, [](const WaitingNotice&) {});
    messenger.Tell(Message(L"первое"), std::nullopt);
    messenger.Tell(Message(L"второе"), std::nullopt);
    std::vector<std::pair<BoxAnswer, DWORD>> heard;
    messenger.Ask(
        Message(L"вопрос"), std::nullopt,
        [&](BoxAnswer answer) { heard.emplace_back(answer, ::GetCurrentThreadId()); }, 400);

    for (const wchar_t* text : {L"первое", L"второе"}) {
        const auto box = test::WaitForMessageBox(::GetCurrentProcessId());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, text);
        // Three boxes were queued, yet only one is open at a time.
        EXPECT_EQ(OpenBoxes(), 1);
        test::PressOk(box->window);
        ASSERT_TRUE(TakeBoxEnd(messenger));
    }
    // Nobody answers the question: it closes when its time is up, and says so here.
    const auto question = test::WaitForMessageBox(::GetCurrentProcessId());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, L"вопрос");
    // No button is pressed here: the question closes once its 400 ms run out, and the asker hears
    // BoxAnswer::None.
    ASSERT_TRUE(TakeBoxEnd(messenger));
    EXPECT_EQ(
        heard,
        (std::vector<std::pair<BoxAnswer, DWORD>>{{BoxAnswer::None, ::GetCurrentThreadId()}}));
    EXPECT_FALSE(::IsWindow(question->window));
    WaitHandles handles;
    messenger.AddWaitHandles(handles);
    // With no box open and none waiting, the messenger adds no handle, so the loop waits on
    // nothing for it.
    EXPECT_TRUE(handles.Handles().empty());
}

TEST(Messenger, GoingAwayClosesTheOpenBoxAndDropsTheWaitingOnes) {
    HWND shown = nullptr;
    bool answered = false;
    {
        Messenger messenger([] { return std::vector<Milliseconds>{}; },
                            [](const WaitingNotice&) {});
        messenger.Tell(Message(L"открытое"), std::nullopt);
        messenger.Ask(Message(L"ждущее"), std::nullopt, [&](BoxAnswer) { answered = true; });
        const auto box = test::WaitForMessageBox(::GetCurrentProcessId());
        ASSERT_TRUE(box);
        shown = box->window;
    }
    // Destroying the messenger closes the open box. The question never appears within 500 ms, and
    // its callback never runs.
    EXPECT_FALSE(::IsWindow(shown));
    EXPECT_FALSE(test::WaitForMessageBox(::GetCurrentProcessId(), 500));
    EXPECT_FALSE(answered);
}

TEST(TrayTexts, SayWhatWaitsForTheEndOfTheMatchWithinTheirRoom) {
    const std::wstring title = L"Orvane PvP Launcher";
    const std::wstring longName = std::wstring(300, L'x') + L".bat";
    const struct {
        std::size_t waiting;
        std::wstring file;
        std::wstring tooltip;
    } cases[] = {
        {0, L"host_a.bat", title},
        {1, L"host_a.bat", title + L"\nЖдёт конца матча сообщение о файле host_a.bat"},
        {1, L"", title + L"\nЖдёт конца матча сообщение"},
        {3, L"join_b.bat",
         title + L"\nЖдут конца матча сообщений: 3, последнее о файле join_b.bat"},
        {12, L"", title + L"\nЖдут конца матча сообщений: 12"},
        {1, longName,
         title + L"\nЖдёт конца матча сообщение о файле " + std::wstring(71, L'x') + L"…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        const std::wstring tooltip = TooltipText(c.waiting, c.file);
        EXPECT_EQ(tooltip, c.tooltip);
        // The tooltip stays within 127 characters, the room the shell's tooltip buffer leaves
        // beside its terminator. A long file name is cut and given an ellipsis so the text fits.
        EXPECT_LE(tooltip.size(), 127u);
    }

    EXPECT_EQ(WaitingNotification(L"host_a.bat").title, L"Сообщение ждёт конца матча");
    EXPECT_EQ(WaitingNotification(L"host_a.bat").text,
              L"Сообщение о файле host_a.bat. Лаунчер покажет его, когда матч закончится.");
    EXPECT_EQ(WaitingNotification(L"").text, L"Лаунчер покажет его, когда матч закончится.");
    const std::wstring cut = WaitingNotification(std::wstring(1000, L'y')).text;
    // The notification text is cut to 255 characters by shortening the file name. The closing
    // sentence stays whole after the ellipsis.
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_TRUE(cut.ends_with(L"y…. Лаунчер покажет его, когда матч закончится.")) << cut.size();
}

}  // namespace
}  // namespace orvane
