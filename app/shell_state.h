#pragma once
// State of the application shell, held for the whole run.
#include <windows.h>

namespace orvane {

struct ShellState {
    int WindowHidden = 0;        // 1 while the program hid the window through the tray
    int SettingsViewShown = 0;   // 0 information view, 1 settings view
    HICON TrayIconImage = nullptr;
};

extern ShellState TheShell;

// Fixed numbers of the shell's toolkit objects.
inline constexpr int MainWindow = 0;
inline constexpr int ScanTimer = 1;
inline constexpr unsigned kScanIntervalMs = 2000;
inline constexpr int kTrayIcon = 0;
inline constexpr int InfoLabel = 0;
inline constexpr int OpenLobbyButton = 1;
inline constexpr int SettingsButton = 2;
inline constexpr int BackButton = 3;
inline constexpr int DownloadsFolderButton = 4;
inline constexpr int P1FolderButton = 5;
inline constexpr int P2FolderButton = 6;
inline constexpr int OpenBrowserCheckBox = 7;
inline constexpr int CheckRomCheckBox = 8;
inline constexpr int SaveButton = 9;

inline constexpr wchar_t kWindowTitle[] = L"Orvane PvP Launcher";

}  // namespace orvane
