#include "settings/folder_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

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

    test::MessageBoxAnswerer boxes;
    std::thread user([&] {
        const auto dialog = test::WaitForFolderDialog(::GetCurrentProcessId());
        ASSERT_TRUE(dialog.has_value());
        EXPECT_TRUE(test::AnswerFolderDialog(dialog->window, chosen));
    });
    ChangeP1Folder();
    user.join();

    EXPECT_EQ(TheSettings.P1Folder, chosen + L"\\");
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Seen().empty(); }, 5000));
    const auto seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, L"Инфо");
    EXPECT_EQ(seen[0].text, L"Папка mednafen_p1 изменена на:\n" + chosen + L"\\");
    EXPECT_EQ(seen[0].icon, 64);

    ::SetCurrentDirectoryW(oldCurrent);
}

}  // namespace
}  // namespace orvane
