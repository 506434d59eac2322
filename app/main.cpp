// Entry point of the launcher: a GUI program without command-line arguments.
#include <windows.h>

#include "app/launcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return orvane::Main();
}
