#include "runtime/dialogs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/window_driver.h"

namespace orvane {
namespace {

using test::FolderDialogInfo;
using test::MessageBoxInfo;

// Runs the driver on a thread of its own while the dialog blocks this one, as another
// program would see the dialog.
template <typename Drive>
class Driver {
  public:
    explicit Driver(Drive drive) : thread_(drive) {}
    ~Driver() { thread_.join(); }

  private:
    std::thread thread_;
};

// A plain visible top-level window of this thread.
UniqueWindow MakeWindow(const wchar_t* title) {
    HWND window = ::CreateWindowExW(0, L"Static", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                    200, 100, nullptr, nullptr, nullptr, nullptr);
    return UniqueWindow(window);
}

TEST(ShowMessage, ShowsTitleTextAndIconAndReturnsTheButton) {
    const struct {
        unsigned flags;
        int icon;
    } cases[] = {{kMessageError, 16}, {kMessageInformation, 64}};
    for (const auto& c : cases) {
        std::optional<MessageBoxInfo> seen;
        int result = 0;
        {
            Driver driver([&] {
                seen = test::WaitForMessageBox(::GetCurrentProcessId());
                if (seen)
                    test::PressOk(seen->window);
            });
            result = ShowMessage(L"Ошибка запуска", L"Не найден файл:\nmednafen_p1.exe", c.flags);
        }
        ASSERT_TRUE(seen);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(seen->title, L"Ошибка запуска");
        EXPECT_EQ(seen->text, L"Не найден файл:\nmednafen_p1.exe");
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_TRUE(seen->topmost);
        // Shown before any window of ours exists, the box has no owner.
        EXPECT_EQ(seen->owner, nullptr);
    }
}

bool BringToForeground(HWND window) {
    return test::WaitUntil(
        [&] {
            ::SetForegroundWindow(window);
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&message);
            }
            return ::GetForegroundWindow() == window;
        },
        5000);
}

TEST(ShowMessage, IsOwnedByTheForegroundWindowAndDisablesTheOthers) {
    UniqueWindow main = MakeWindow(L"main");
    UniqueWindow other = MakeWindow(L"other");
    ASSERT_TRUE(main && other);

    // Test programs running at the same time share the Wine desktop and may take the
    // foreground between our steps; a real fault fails every attempt.
    std::optional<MessageBoxInfo> seen;
    bool otherEnabledMeanwhile = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(BringToForeground(main.get()));
        {
            Driver driver([&] {
                seen = test::WaitForMessageBox(::GetCurrentProcessId());
                otherEnabledMeanwhile = ::IsWindowEnabled(other.get()) != FALSE;
                if (seen)
                    test::PressCancel(seen->window);
            });
            ShowMessage(L"Заголовок", L"Текст", kMessageInformation);
        }
        if (seen && seen->owner == main.get() && !otherEnabledMeanwhile)
            break;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->owner, main.get());
    EXPECT_FALSE(otherEnabledMeanwhile);
    EXPECT_TRUE(::IsWindowEnabled(other.get()));
    EXPECT_TRUE(::IsWindowEnabled(main.get()));
}

// A box on a thread of its own, found as another program would; the test's thread goes on.
struct ShownBox {
    explicit ShownBox(BoxRequest request) : box(std::move(request)) {
        seen = test::WaitForMessageBox(::GetCurrentProcessId());
    }
    bool Ended(DWORD timeoutMs = 5000) const {
        return ::WaitForSingleObject(box.Ended(), timeoutMs) == WAIT_OBJECT_0;
    }
    bool Topmost() const {
        return (::GetWindowLongPtrW(seen->window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }

    BoxOnItsThread box;
    std::optional<MessageBoxInfo> seen;
};

TEST(BoxOnItsThread, ShowsItsBoxWithoutOwnerWhileTheCallersWindowStaysUsable) {
    UniqueWindow main = MakeWindow(L"main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(BringToForeground(main.get()));
    ShownBox shown({L"Ошибка запуска", L"Не найден файл:\nmednafen_p1.exe", kMessageError});
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(shown.seen->title, L"Ошибка запуска");
    EXPECT_EQ(shown.seen->text, L"Не найден файл:\nmednafen_p1.exe");
    EXPECT_EQ(shown.seen->icon, 16);
    EXPECT_TRUE(shown.seen->topmost);
    EXPECT_EQ(shown.seen->owner, nullptr);
    EXPECT_NE(::GetWindowThreadProcessId(shown.seen->window, nullptr), ::GetCurrentThreadId());
    // This thread's window is neither disabled nor held: it still handles what it is sent.
    EXPECT_TRUE(::IsWindowEnabled(main.get()));
    EXPECT_EQ(::SetWindowTextW(main.get(), L"renamed"), TRUE);
    EXPECT_EQ(test::WindowText(main.get()), L"renamed");
    EXPECT_FALSE(shown.Ended(0));
    EXPECT_EQ(shown.box.Answer(), BoxAnswer::None);

    test::PressOk(shown.seen->window);
    ASSERT_TRUE(shown.Ended());
    EXPECT_EQ(shown.box.Answer(), BoxAnswer::Ok);
    EXPECT_FALSE(::IsWindow(shown.seen->window));
}

TEST(BoxOnItsThread, AQuestionGivesTheButtonPressed) {
    const struct {
        WPARAM button;
        BoxAnswer answer;
    } cases[] = {{IDYES, BoxAnswer::Yes}, {IDNO, BoxAnswer::No}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ShownBox shown({L"Вопрос", L"Запустить?", kMessageQuestion, BoxButtons::YesNo});
        ASSERT_TRUE(shown.seen);
        EXPECT_EQ(shown.seen->text, L"Запустить?");
        ::PostMessageW(shown.seen->window, WM_COMMAND, c.button, 0);
        ASSERT_TRUE(shown.Ended());
        EXPECT_EQ(shown.box.Answer(), c.answer);
    }
}

// Closed from outside, when its time runs out, or as the object goes: no answer, the box gone
// and its thread ended, whether the box was shown already or not yet.
TEST(BoxOnItsThread, ClosesWithNoAnswerFromOutsideWhenItsTimeRunsOutOrAsItGoes) {
    for (const BoxButtons buttons : {BoxButtons::Ok, BoxButtons::YesNo}) {
        SCOPED_TRACE(buttons == BoxButtons::Ok ? "OK" : "Yes/No");
        {
            ShownBox shown({L"Закрыть", L"снаружи", kMessageInformation, buttons});
            ASSERT_TRUE(shown.seen);
            shown.box.Close();
            ASSERT_TRUE(shown.Ended());
            EXPECT_EQ(shown.box.Answer(), BoxAnswer::None);
            EXPECT_FALSE(::IsWindow(shown.seen->window));
        }
        {
            BoxOnItsThread box({L"Закрыть", L"сразу", kMessageInformation, buttons});
            box.Close();  // before its window is made, most likely
            ASSERT_EQ(::WaitForSingleObject(box.Ended(), 5000), WAIT_OBJECT_0);
            EXPECT_EQ(box.Answer(), BoxAnswer::None);
        }
        {
            const ULONGLONG start = ::GetTickCount64();
            ShownBox shown({L"Время", L"вышло", kMessageQuestion, buttons, true, 700});
            ASSERT_TRUE(shown.seen);
            ASSERT_TRUE(shown.Ended());
            EXPECT_GE(::GetTickCount64() - start, 650u);
            EXPECT_EQ(shown.box.Answer(), BoxAnswer::None);
        }
        HWND window = nullptr;
        {
            ShownBox shown({L"Уходит", L"с объектом", kMessageError, buttons});
            ASSERT_TRUE(shown.seen);
            window = shown.seen->window;
        }
        EXPECT_FALSE(::IsWindow(window));
    }
    EXPECT_FALSE(test::WaitForMessageBox(::GetCurrentProcessId(), 0));
}

TEST(BoxOnItsThread, LeavesAndRetakesItsTopmostPlace) {
    ShownBox plain({L"Обычное", L"не поверх", kMessageError, BoxButtons::Ok, false});
    ASSERT_TRUE(plain.seen);
    EXPECT_FALSE(plain.seen->topmost);
    plain.box.SetTopmost(true);
    EXPECT_TRUE(test::WaitUntil([&] { return plain.Topmost(); }, 5000));
    plain.box.SetTopmost(false);
    EXPECT_TRUE(test::WaitUntil([&] { return !plain.Topmost(); }, 5000));
    test::PressOk(plain.seen->window);
    ASSERT_TRUE(plain.Ended());

    // Asked before the box is whole: it takes the place asked for all the same.
    BoxOnItsThread early({L"Сразу", L"не поверх", kMessageError});
    early.SetTopmost(false);
    const auto seen = test::WaitForMessageBox(::GetCurrentProcessId());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return (::GetWindowLongPtrW(seen->window, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0; },
        5000));
}

// A box shown by another thread of the program is no owner, even in front: owning across
// threads ties the two threads' input together, and an owned box goes when its owner does.
TEST(ShowMessage, IsNotOwnedByABoxOfAnotherThread) {
    ShownBox other({L"Другой поток", L"открыт", kMessageInformation});
    ASSERT_TRUE(other.seen);
    ASSERT_TRUE(BringToForeground(other.seen->window));
    HWND shown = nullptr;
    HWND owner = nullptr;
    {
        Driver driver([&] {
            shown = test::WaitForTopWindow(::GetCurrentProcessId(), L"#32770", L"Настройки");
            owner = ::GetWindow(shown, GW_OWNER);
            if (shown)
                test::PressOk(shown);
        });
        ShowMessage(L"Настройки", L"Настройки сохранены", kMessageInformation);
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(other.Ended(0));
}

// Shows the folder dialog here and answers it from the driver thread.
struct FolderAnswer {
    std::optional<FolderDialogInfo> seen;
    std::wstring result;
};

template <typename Answer>
FolderAnswer ChooseAnswered(std::wstring_view prompt, std::wstring_view initial, Answer answer) {
    FolderAnswer outcome;
    {
        Driver driver([&] {
            outcome.seen = test::WaitForFolderDialog(::GetCurrentProcessId());
            if (outcome.seen)
                answer(outcome.seen->window);
        });
        outcome.result = ChooseFolder(prompt, initial);
    }
    return outcome;
}

TEST(ChooseFolder, ReturnsThePreselectedFolderWithOneTrailingBackslash) {
    test::TempFolder folder;
    test::MakeFolder(folder / L"Games");
    const std::wstring games = folder / L"Games\\";
    const auto answered = ChooseAnswered(L"Выберите папку загрузок", games, test::PressOk);
    ASSERT_TRUE(answered.seen);
    EXPECT_EQ(answered.seen->prompt, L"Выберите папку загрузок");
    EXPECT_EQ(answered.result, games);

    const auto root = ChooseAnswered(L"", L"C:\\", test::PressOk);
    EXPECT_EQ(root.result, L"C:\\");
}

TEST(ChooseFolder, ReturnsNothingWhenCancelled) {
    test::TempFolder folder;
    const auto answered = ChooseAnswered(L"Папка", folder.Path(), test::PressCancel);
    ASSERT_TRUE(answered.seen);
    EXPECT_EQ(answered.result, L"");
}

// Asks for a folder and answers with `path`. Wine's dialog now and then will not take a
// selection (seen on the first dialog of a fresh Wine session); the driver then cancels
// and says so, and the question is asked again.
FolderAnswer ChooseTyped(std::wstring_view prompt, std::wstring_view initial,
                         const std::wstring& path) {
    for (int attempt = 0; attempt < test::kFolderDialogTries; ++attempt) {
        bool taken = false;
        FolderAnswer answered = ChooseAnswered(
            prompt, initial, [&](HWND dialog) { taken = test::AnswerFolderDialog(dialog, path); });
        if (taken)
            return answered;
    }
    ADD_FAILURE() << "the folder dialog never took " << testing::PrintToString(path);
    return {};
}

TEST(ChooseFolder, ReturnsATypedFolder) {
    test::TempFolder folder;
    test::MakeFolder(folder / L"mednafen_p1");
    test::MakeFolder(folder / L"other");
    const std::wstring typed = folder / L"mednafen_p1";
    EXPECT_EQ(ChooseTyped(L"Папка эмулятора", folder / L"other\\", typed).result, typed + L"\\");
    EXPECT_EQ(ChooseTyped(L"Папка эмулятора", folder.Path(), L"C:\\").result, L"C:\\");
}

}  // namespace
}  // namespace orvane
