#include "app/launcher.h"

#include <objbase.h>

#include "app/lobby_page.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/tray_icon.h"
#include "app/ui_toolkit.h"
#include "lobby/batch_dispatch.h"
#include "lobby/downloads_watcher.h"
#include "runtime/dialogs.h"
#include "runtime/preference_store.h"
#include "runtime/process_services.h"
#include "settings/folder_actions.h"
#include "settings/path_helpers.h"
#include "settings/settings.h"

namespace orvane {

ShellState TheShell;

namespace {

constexpr int kInnerWidth = 460;
constexpr int kInnerHeight = 220;

void Save() {
    TheSettings.OpenBrowserOnStart = ControlState(OpenBrowserCheckBox);
    TheSettings.CheckRom = ControlState(CheckRomCheckBox);
    // Telling the user "saved" when the file could not be written would be a lie: the
    // values then hold only until the program ends.
    if (SaveSettings()) {
        ShowMessage(L"Настройки", L"Настройки сохранены", kMessageInformation);
    } else {
        ShowMessage(L"Ошибка", L"Не удалось сохранить настройки в файл config.ini.", kMessageError);
    }
}

// A left press on the tray icon hides the window or brings it back as it was.
void Toggle() {
    if (TheShell.WindowHidden != 0) {
        SetWindowHidden(MainWindow, false);
        ::SetForegroundWindow(WindowHandle(MainWindow));
        TheShell.WindowHidden = 0;
    } else {
        SetWindowHidden(MainWindow, true);
        TheShell.WindowHidden = 1;
    }
}

struct ControlAction {
    int control;
    void (*action)();
};

// Controls 0, 7 and 8 have no action: a box's state counts only once Save is pressed.
constexpr ControlAction kControlActions[] = {
    {OpenLobbyButton, OpenLobby},
    {SettingsButton, ShowSettingsView},
    {BackButton, ShowInfoView},
    // DownloadsFolderButton is handled apart, as it restarts the watcher.
    {P1FolderButton, ChangeP1Folder},
    {P2FolderButton, ChangeP2Folder},
    {SaveButton, Save},
};

void OnControl(int control, DownloadsWatcher& watcher) {
    if (control == DownloadsFolderButton) {
        ChangeDownloadsFolder(watcher);
        return;
    }
    for (const ControlAction& row : kControlActions) {
        if (row.control == control) {
            row.action();
            return;
        }
    }
}

void RunEventLoop(DownloadsWatcher& watcher) {
    for (;;) {
        switch (WaitEvent()) {
            case CloseEvent:
                return;
            case TimerEvent:
                if (EventSource() == ScanTimer)
                    watcher.Scan(TheSettings, DispatchBatchFile);
                break;
            case ControlEvent:
                // Any notification from a button counts as a press.
                OnControl(EventSource(), watcher);
                break;
            case TrayEvent:
                // A double click toggles once, on its first press.
                if (EventDetail() == kTrayLeftDown)
                    Toggle();
                break;
            default:
                break;  // window messages that caused no event
        }
    }
}

// Everything but the tray icon, which only a running loop has.
void ReleaseServices(bool comInitialised) {
    ReleaseToolkit();
    CloseCurrent();
    if (comInitialised)
        ::CoUninitialize();
}

}  // namespace

int Main() {
    InitToolkit();
    const bool comInitialised = SUCCEEDED(::CoInitialize(nullptr));

    TheSettings.DownloadsFolder.clear();
    TheSettings.P1Folder.clear();
    TheSettings.P2Folder.clear();
    ProgramFolder = ProgramFolderOf(ProgramFileName());
    TheShell.WindowHidden = 0;
    TheShell.SettingsViewShown = 0;
    TheSettings.OpenBrowserOnStart = 1;
    TheSettings.CheckRom = 1;

    const LoadResult loaded = LoadSettings();
    if (loaded.fileUnreadable) {
        ShowMessage(L"Ошибка настроек",
                    L"Не удалось прочитать файл config.ini: он занят другой программой или "
                    L"недоступен. Файл оставлен как есть; до выхода лаунчер работает с "
                    L"настройками по умолчанию.",
                    kMessageError);
    }
    if (!loaded.downloadsFolderUsable) {
        ShowMessage(L"Ошибка", L"Не удалось определить папку загрузок.", kMessageError);
        ReleaseServices(comInitialised);
        return 0;
    }
    // Batch files already lying in the downloads folder are never launched.
    DownloadsWatcher watcher;
    watcher.Snapshot(TheSettings.DownloadsFolder);

    if (!NewWindow(MainWindow, 0, 0, kInnerWidth, kInnerHeight, kWindowTitle,
                   kWindowCaption | kWindowMinimizeBox | kCenterOnScreen)) {
        // Without its window the program could never be closed: end instead of waiting.
        ShowMessage(L"Ошибка", L"Не удалось открыть окно программы.", kMessageError);
        ReleaseServices(comInitialised);
        return 0;
    }
    StartWindowTimer(MainWindow, ScanTimer, kScanIntervalMs);
    AddLauncherTrayIcon();
    CreateControls();
    if (TheSettings.OpenBrowserOnStart != 0)
        OpenLobby();

    RunEventLoop(watcher);

    RemoveTrayIcon(kTrayIcon);
    ReleaseServices(comInitialised);
    return 0;
}

}  // namespace orvane
