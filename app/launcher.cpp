#include "app/launcher.h"

#include "app/journal_line.h"
#include "app/lobby_page.h"
#include "app/main_window.h"
#include "app/messenger.h"
#include "app/player_messages.h"
#include "app/running_copies.h"
#include "app/shell_state.h"
#include "app/single_instance.h"
#include "app/tray_icon.h"
#include "app/ui_toolkit.h"
#include "app/wait_handles.h"
#include "lobby/batch_dispatch.h"
#include "lobby/downloads_watcher.h"
#include "runtime/clock.h"
#include "runtime/com_apartment.h"
#include "runtime/dialogs.h"
#include "runtime/journal.h"
#include "runtime/known_folders.h"
#include "runtime/local_time.h"
#include "runtime/process_services.h"
#include "runtime/windows_version.h"
#include "settings/emulator_copies.h"
#include "settings/folder_actions.h"
#include "settings/path_helpers.h"
#include "settings/settings.h"

#include <optional>
#include <vector>

namespace orvane {

namespace {

void Save(const MainWindow& window, Settings& settings) {
    settings.OpenBrowserOnStart = window.OpenBrowserChecked() ? 1 : 0;
    settings.CheckRom = window.CheckRomChecked() ? 1 : 0;
    Tell(SaveMessage(SaveSettings(settings)));
}

// A left press on the tray icon hides the window or brings it back as it was.
void Toggle(ShellState& shell, MainWindow& window) {
    if (shell.WindowHidden) {
        window.SetHidden(false);
        ::SetForegroundWindow(window.Handle());
        shell.WindowHidden = false;
    } else {
        window.SetHidden(true);
        shell.WindowHidden = true;
    }
}

void TellFolderChange(FolderChange change, FolderButton button, std::wstring_view folder) {
    if (const std::optional<PlayerMessage> message = MessageFor(change, button, folder))
        Tell(*message);
}

// A new downloads folder is watched from what it holds now: files already lying there are
// taken as seen, and only later ones are dispatched; files on their way from the old folder
// finish there. The watch and the label follow before the player is told, whether or not
// config.ini could be written, so that a file arriving while the box is open starts once it
// is closed.
void ChangeDownloads(MainWindow& window, Settings& settings, LobbyFiles& files,
                     std::optional<DownloadsWatcher>& watcher) {
    const FolderChange change = ChangeDownloadsFolder(settings, ChooseFolder);
    if (change != FolderChange::Kept) {
        watcher.reset();
        watcher.emplace(settings.DownloadsFolder, files);
        watcher->ListInBackground(settings);
        window.UpdateInfoLabel(settings);
    }
    TellFolderChange(change, FolderButton::Downloads, settings.DownloadsFolder);
}

void ChangeEmulator(Settings& settings, EmulatorCopy copy) {
    const FolderChange change = ChangeEmulatorFolder(settings, copy, ChooseFolder);
    TellFolderChange(change, copy == EmulatorCopy::P1 ? FolderButton::P1 : FolderButton::P2,
                     FolderOf(settings, copy));
}

// What became of a lobby file goes into the journal at once, and the player is told why it
// did not start (a launch says nothing) by the messenger, which never holds the way up.
OutcomeHandler JournalAndTell(Journal& journal, Messenger*& messenger) {
    return [&journal, &messenger](const DispatchOutcome& outcome, Milliseconds arrivedAt) {
        const std::optional<PlayerMessage> message = MessageFor(outcome);
        journal.Add(JournalLine(CurrentLocalTime(), outcome, message));
        if (message && messenger)
            messenger->Tell(*message, AboutFile{outcome.fileName, arrivedAt});
    };
}

// A lobby file whose address the browser did not record waits for the player's word; the
// answer goes back to the file on the window's thread, and no answer in time counts as no.
OriginAsker AskAboutOrigin(Messenger*& messenger, std::optional<DownloadsWatcher>& watcher,
                           const Settings& settings, const OutcomeHandler& outcomes) {
    return [&messenger, &watcher, &settings, &outcomes](const LobbyFile& file,
                                                        const DispatchOutcome&) {
        const auto answer = [&watcher, &settings, &outcomes, folder = file.folder,
                             name = file.name](BoxAnswer given) {
            if (watcher)
                watcher->Answer(folder, name, given == BoxAnswer::Yes, settings, outcomes);
        };
        if (!messenger) {
            answer(BoxAnswer::None);
            return;
        }
        messenger->Ask(UnrecordedOriginQuestion(file.name), AboutFile{file.name, file.arrivedAt},
                       answer);
    };
}

// Controls 0, 7 and 8 have no action: a box's state counts only once Save is pressed.
void OnControl(ControlId control, MainWindow& window, Settings& settings, LobbyFiles& files,
               std::optional<DownloadsWatcher>& watcher) {
    switch (control) {
        case ControlId::OpenLobbyButton:
            OpenLobby();
            break;
        case ControlId::SettingsButton:
            window.ShowSettingsView(settings);
            break;
        case ControlId::BackButton:
            window.ShowInfoView(settings);
            break;
        case ControlId::DownloadsFolderButton:
            ChangeDownloads(window, settings, files, watcher);
            break;
        case ControlId::P1FolderButton:
            ChangeEmulator(settings, EmulatorCopy::P1);
            break;
        case ControlId::P2FolderButton:
            ChangeEmulator(settings, EmulatorCopy::P2);
            break;
        case ControlId::SaveButton:
            Save(window, settings);
            break;
        case ControlId::InfoLabel:
        case ControlId::OpenBrowserCheckBox:
        case ControlId::CheckRomCheckBox:
            break;
    }
}

// The lobby files' timer: set for the moment the next of them is due, and running only while
// one is on its way.
class LobbyFilesTimer {
  public:
    void Follow(const DownloadsWatcher& watcher, MainWindow& window) {
        const std::optional<Milliseconds> due = watcher.NextDue();
        if (!due) {
            if (armed_)
                window.StopTimer(TimerId::LobbyFiles);
            armed_ = false;
            return;
        }
        if (armed_ && *due == due_)
            return;
        armed_ = true;
        due_ = *due;
        const Milliseconds now = SystemTime();
        window.StartTimer(TimerId::LobbyFiles, due_ > now ? static_cast<unsigned>(due_ - now) : 0);
    }
    // It fires again and again until it is set anew.
    void Fired() { armed_ = false; }

  private:
    bool armed_ = false;
    Milliseconds due_ = 0;
};

// The matches the launcher started, and the messenger that waits for them to end.
struct Matches {
    RunningCopies& running;
    Messenger& messenger;
};

void RunEventLoop(ShellState& shell, MainWindow& window, Settings& settings, LobbyFiles& files,
                  std::optional<DownloadsWatcher>& watcher, const OutcomeHandler& outcomes,
                  const Matches& matches) {
    LobbyFilesTimer lobbyFiles;
    for (;;) {
        // The downloads folder's changes and the end of its listing, the end of a box and the
        // end of a match wake the loop as they happen, beside the window.
        WaitHandles handles;
        handles.Add(watcher->ChangeEvent(), WaitFor::FolderChanges);
        handles.Add(watcher->ListingDone(), WaitFor::FolderListed);
        matches.messenger.AddWaitHandles(handles);
        matches.running.AddWaitHandles(handles);
        const Event event = WaitEvent(handles.Handles());
        switch (event.kind) {
            case EventKind::Close:
                return;
            case EventKind::Timer:
                if (event.Timer() == TimerId::Scan) {
                    watcher->Tick(settings, outcomes);
                } else if (event.Timer() == TimerId::LobbyFiles) {
                    lobbyFiles.Fired();
                    watcher->Step(settings, outcomes);
                }
                break;
            case EventKind::Signalled:
                switch (handles.What(event.HandleIndex())) {
                    case WaitFor::FolderChanges:
                        watcher->TakeChanges(settings, outcomes);
                        break;
                    case WaitFor::FolderListed:
                        watcher->TakeListing(settings, outcomes);
                        break;
                    case WaitFor::BoxClosed:
                        matches.messenger.BoxClosed();
                        break;
                    case WaitFor::CopyEnded:
                        break;  // followed below, with those started meanwhile
                }
                break;
            case EventKind::Control:
                // Any notification from a button counts as a press.
                OnControl(event.Control(), window, settings, files, watcher);
                break;
            case EventKind::Tray:
                // A double click toggles once, on its first press.
                if (event.Tray() == TrayAction::LeftDown)
                    Toggle(shell, window);
                break;
            case EventKind::ComeForward:
                ComeForward(shell, window);
                break;
            case EventKind::None:
                break;  // a window message that caused no event
        }
        lobbyFiles.Follow(*watcher, window);
        matches.running.ForgetEnded();
        matches.messenger.MatchesChanged();
    }
}

// The toolkit: everything that start-up may have opened.
class Services {
  public:
    Services() { InitToolkit(); }
    ~Services() { ReleaseToolkit(); }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
};

}  // namespace

int Main() {
    // A second start of this program file hands over to the launcher that runs and ends,
    // before config.ini or any folder is looked at.
    const std::wstring programFile = ProgramFileName();
    const std::optional<InstanceClaim> instance = ClaimProgramFile(programFile);
    if (!instance)
        return 0;

    // The window, its dialogs and the shell's folder dialog all run on this thread.
    const ComApartment com;
    const Services services;

    // The settings of this run: read at start, changed by the settings view, saved on request.
    Settings settings;
    const LoadResult loaded =
        LoadSettings(settings, ProgramFolderOf(programFile), ChooseFolder, KnownDownloadsFolder);
    if (loaded.fileUnreadable)
        Tell(SettingsUnreadableMessage());
    if (!loaded.downloadsFolderUsable) {
        Tell(NoDownloadsFolderMessage());
        return 0;
    }
    // The copies started are followed until their match ends.
    RunningCopies running(SystemTime);
    // Beside config.ini, which is in the current folder.
    Journal journal(kJournalFileName);
    // Made once the tray icon is there; until then nothing has a word for the player.
    Messenger* messenger = nullptr;
    const OutcomeHandler outcomes = JournalAndTell(journal, messenger);
    std::optional<DownloadsWatcher> watcher;
    LobbyFiles files(OriginTerms{LobbyFileOrigins(), RunningWindowsGeneration()},
                     {.start = running.Through(StartCopyHidden),
                      .ask = AskAboutOrigin(messenger, watcher, settings, outcomes)});
    // The downloads folder's reports are read from before the window and the lobby page: a
    // download made from the freshly opened page is new. Batch files already lying there are
    // never launched; the listing that tells them comes after the window.
    watcher.emplace(settings.DownloadsFolder, files);

    MainWindow window;
    if (!window.Create(settings)) {
        // Without its window the program could never be closed: end instead of waiting.
        Tell(NoWindowMessage());
        return 0;
    }
    window.StartTimer(TimerId::Scan, kScanIntervalMs);
    TrayIcon trayIcon(window);
    // Whether the tray hid the window, for the rest of the run.
    ShellState shell;
    if (settings.OpenBrowserOnStart != 0)
        OpenLobby();
    watcher->ListInBackground(settings);
    // Gone before the tray icon it tells of what waits; closes its box when the loop ends.
    Messenger boxes([&running] { return running.StartTimes(); },
                    [&trayIcon](const WaitingNotice& notice) {
                        trayIcon.ShowWaiting(notice.count, notice.latestFile);
                    });
    messenger = &boxes;

    RunEventLoop(shell, window, settings, files, watcher, outcomes, {running, boxes});
    // Nothing starts once the window is closed; what was on its way goes into the journal.
    watcher->Close(outcomes);
    messenger = nullptr;
    return 0;
}

}  // namespace orvane
