#include "app/launcher.h"

#include "app/lobby_page.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/single_instance.h"
#include "app/tray_icon.h"
#include "app/ui_toolkit.h"
#include "lobby/batch_dispatch.h"
#include "lobby/downloads_watcher.h"
#include "runtime/com_apartment.h"
#include "runtime/dialogs.h"
#include "runtime/known_folders.h"
#include "runtime/preference_store.h"
#include "runtime/process_services.h"
#include "settings/emulator_copies.h"
#include "settings/folder_actions.h"
#include "settings/path_helpers.h"
#include "settings/settings.h"

namespace orvane {

namespace {

constexpr int kInnerWidth = 460;
constexpr int kInnerHeight = 220;

void Save(Settings& settings) {
    settings.OpenBrowserOnStart = IsChecked(ControlId::OpenBrowserCheckBox) ? 1 : 0;
    settings.CheckRom = IsChecked(ControlId::CheckRomCheckBox) ? 1 : 0;
    // Telling the user "saved" when the file could not be written would be a lie: the
    // values then hold only until the program ends.
    if (SaveSettings(settings)) {
        ShowMessage(L"Настройки", L"Настройки сохранены", kMessageInformation);
    } else {
        ShowSaveFailure();
    }
}

// A left press on the tray icon hides the window or brings it back as it was.
void Toggle(ShellState& shell) {
    if (shell.WindowHidden) {
        SetWindowHidden(WindowId::Main, false);
        ::SetForegroundWindow(WindowHandle(WindowId::Main));
        shell.WindowHidden = false;
    } else {
        SetWindowHidden(WindowId::Main, true);
        shell.WindowHidden = true;
    }
}

// A new downloads folder is watched from what it holds now: files already lying there are
// taken as seen, and only later ones are dispatched. The watch and the label follow before
// the user is told, whether or not config.ini could be written.
void ChangeDownloads(const ShellState& shell, Settings& settings, DownloadsWatcher& watcher) {
    (void)ChangeDownloadsFolder(settings, ChooseFolder, [&](const std::wstring& folder) {
        watcher.Snapshot(folder);
        UpdateInfoLabel(shell, settings);
    });
}

// Controls 0, 7 and 8 have no action: a box's state counts only once Save is pressed. The
// folder actions have told the user their outcome; nothing else depends on it.
void OnControl(ControlId control, ShellState& shell, Settings& settings,
               DownloadsWatcher& watcher) {
    switch (control) {
        case ControlId::OpenLobbyButton:
            OpenLobby();
            break;
        case ControlId::SettingsButton:
            ShowSettingsView(shell, settings);
            break;
        case ControlId::BackButton:
            ShowInfoView(shell, settings);
            break;
        case ControlId::DownloadsFolderButton:
            ChangeDownloads(shell, settings, watcher);
            break;
        case ControlId::P1FolderButton:
            (void)ChangeEmulatorFolder(settings, EmulatorCopy::P1, ChooseFolder);
            break;
        case ControlId::P2FolderButton:
            (void)ChangeEmulatorFolder(settings, EmulatorCopy::P2, ChooseFolder);
            break;
        case ControlId::SaveButton:
            Save(settings);
            break;
        case ControlId::InfoLabel:
        case ControlId::OpenBrowserCheckBox:
        case ControlId::CheckRomCheckBox:
            break;
    }
}

void RunEventLoop(ShellState& shell, Settings& settings, DownloadsWatcher& watcher) {
    for (;;) {
        const Event event = WaitEvent();
        switch (event.kind) {
            case EventKind::Close:
                return;
            case EventKind::Timer:
                if (event.Timer() == TimerId::Scan)
                    watcher.Scan(settings, DispatchBatchFile);
                break;
            case EventKind::Control:
                // Any notification from a button counts as a press.
                OnControl(event.Control(), shell, settings, watcher);
                break;
            case EventKind::Tray:
                // A double click toggles once, on its first press.
                if (event.Tray() == TrayAction::LeftDown)
                    Toggle(shell);
                break;
            case EventKind::ComeForward:
                ComeForward(shell);
                break;
            case EventKind::None:
                break;  // a window message that caused no event
        }
    }
}

// The toolkit and the settings file: everything that start-up may have opened.
class Services {
  public:
    Services() { InitToolkit(); }
    ~Services() {
        ReleaseToolkit();
        (void)CloseCurrent();
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
};

}  // namespace

int Main() {
    // A second start of this program file hands over to the launcher that runs and ends,
    // before config.ini or any folder is looked at.
    const std::optional<InstanceClaim> instance = ClaimProgramFile(ProgramFileName());
    if (!instance)
        return 0;

    // The window, its dialogs and the shell's folder dialog all run on this thread.
    const ComApartment com;
    const Services services;

    // The settings of this run: read at start, changed by the settings view, saved on request.
    Settings settings;
    const LoadResult loaded = LoadSettings(settings, ProgramFolderOf(ProgramFileName()),
                                           ChooseFolder, KnownDownloadsFolder);
    if (loaded.fileUnreadable) {
        ShowMessage(L"Ошибка настроек",
                    L"Не удалось прочитать файл config.ini: он занят другой программой или "
                    L"недоступен. Файл оставлен как есть; до выхода лаунчер работает с "
                    L"настройками по умолчанию.",
                    kMessageError);
    }
    if (!loaded.downloadsFolderUsable) {
        ShowMessage(L"Ошибка", L"Не удалось определить папку загрузок.", kMessageError);
        return 0;
    }
    // Batch files already lying in the downloads folder are never launched.
    DownloadsWatcher watcher;
    watcher.Snapshot(settings.DownloadsFolder);

    if (!NewWindow(WindowId::Main, 0, 0, kInnerWidth, kInnerHeight, kWindowTitle,
                   kWindowCaption | kWindowMinimizeBox | kCenterOnScreen)) {
        // Without its window the program could never be closed: end instead of waiting.
        ShowMessage(L"Ошибка", L"Не удалось открыть окно программы.", kMessageError);
        return 0;
    }
    StartWindowTimer(WindowId::Main, TimerId::Scan, kScanIntervalMs);
    const UniqueIcon trayImage = AddLauncherTrayIcon();
    // Which view shows and whether the tray hid the window, for the rest of the run.
    ShellState shell;
    CreateControls(shell, settings);
    if (settings.OpenBrowserOnStart != 0)
        OpenLobby();

    RunEventLoop(shell, settings, watcher);

    RemoveTrayIcon(TrayIconId::Launcher);
    return 0;
}

}  // namespace orvane
