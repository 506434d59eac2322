// Keeps the test session's Wine desktop open until the session ends (wineserver -k). Wine
// ends the desktop process a second after the last program that uses it; the next test
// program then starts a new one as its own child, which holds that test's output open, and
// ctest waits for it until the desktop ends again (seen: a test of 0.3 s reported after
// 145 s). No window of its own: nothing for a test to find or to lose the focus to.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (!::GetDesktopWindow())  // uses the desktop, starting it when it is not there
        return 1;
    ::Sleep(INFINITE);
    return 0;
}
