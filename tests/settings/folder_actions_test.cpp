#include "settings/folder_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>

#include "settings/settings.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/window_driver.h"

namespace orvane {
namespace {

// In this process the driver can tell the message box's icon apart, which it cannot for the
// real launcher's boxes.
TEST(FolderActions, ConfirmationIsAnInformationBoxWithTheNewFolder) {
    test::TempFolder work;
    wchar_t oldCurrent[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, oldCurrent);
    ASSERT_TRUE(::SetCurrentDirectoryW(work.Path().c_str()));

    const std::wstring current = work / L"p1\\";
    const std::wstring chosen = work / L"other p1";
    test::MakeFolder(current);
    test::MakeFolder(chosen);
    TheSettings = {work.Path(), current, L"", 1, 1};

    // One helper answers the folder dialog, then the confirmation, in turn: both are dialogs
    // of the same class, so a watcher for boxes alone could take the folder dialog for one.
    // In this process the dialog now and then keeps its initial folder despite the typed
    // answer; that choice changes nothing and shows nothing, so the action is tried again.
    std::optional<test::MessageBoxInfo> box;
    for (int attempt = 0; attempt < 3 && TheSettings.P1Folder == current; ++attempt) {
        std::thread user([&] {
            const auto dialog = test::WaitForFolderDialog(::GetCurrentProcessId());
            ASSERT_TRUE(dialog.has_value());
            // The dialog selects its initial folder once more shortly after it opens; an
            // answer given before that would be overridden.
            ::Sleep(1000);
            if (!test::AnswerFolderDialog(dialog->window, chosen))
                return;  // cancelled: nothing changed, ask again
            box = test::WaitForMessageBox(::GetCurrentProcessId(), 3000);
            if (box)
                test::PressOk(box->window);
        });
        ChangeP1Folder();
        user.join();
    }

    EXPECT_EQ(TheSettings.P1Folder, chosen + L"\\");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Инфо");
    EXPECT_EQ(box->text, L"Папка mednafen_p1 изменена на:\n" + chosen + L"\\");
    EXPECT_EQ(box->icon, 64);

    ::SetCurrentDirectoryW(oldCurrent);
}

}  // namespace
}  // namespace orvane
