#include "lobby/lobby_files.h"

#include <algorithm>

#include "runtime/path_text.h"

namespace orvane {

bool LobbyFiles::Has(const std::wstring& name) const {
    return std::any_of(files_.begin(), files_.end(),
                       [&name](const LobbyFile& file) { return file.name == name; });
}

void LobbyFiles::Arrive(const std::wstring& name, EmulatorCopy copy, const Settings& settings,
                        const FileEndHandler& ends) {
    if (Has(name))
        return;
    LobbyFile file;
    file.name = name;
    file.copy = copy;
    file.since = clock_();
    Look(file, Patience::Wait, settings, ends);
    if (!file.ended)
        files_.push_back(std::move(file));
}

void LobbyFiles::Step(const Settings& settings, const FileEndHandler& ends) {
    // By position: a handler never adds a file, so the files stay where they are.
    for (std::size_t i = 0; i < files_.size(); ++i) {
        LobbyFile& file = files_[i];
        if (!file.ended && DueAt(file) <= clock_())
            Advance(file, settings, ends);
    }
    std::erase_if(files_, [](const LobbyFile& file) { return file.ended; });
}

std::optional<Milliseconds> LobbyFiles::NextDue() const {
    std::optional<Milliseconds> next;
    for (const LobbyFile& file : files_) {
        if (!next || DueAt(file) < *next)
            next = DueAt(file);
    }
    return next;
}

Milliseconds LobbyFiles::DueAt(const LobbyFile& file) {
    switch (file.stage) {
        case FileStage::Settling:
            return file.since + kSettleMs;
        case FileStage::Waiting:
        case FileStage::Launched:
            return file.since + kLookAgainMs;
        case FileStage::Checked:
        case FileStage::Told:
        case FileStage::Forgotten:
            break;
    }
    return file.since;
}

void LobbyFiles::Advance(LobbyFile& file, const Settings& settings, const FileEndHandler& ends) {
    switch (file.stage) {
        case FileStage::Waiting:
        case FileStage::Checked:
            Look(file, Patience::Wait, settings, ends);
            break;
        case FileStage::Settling:
            EndSettle(file, settings, ends);
            break;
        case FileStage::Launched:
            RetryDelete(file, ends);
            break;
        case FileStage::Told:
        case FileStage::Forgotten:
            break;
    }
}

void LobbyFiles::Look(LobbyFile& file, Patience patience, const Settings& settings,
                      const FileEndHandler& ends) {
    const FileLook look = LookAtLobbyFile(settings, file.name, file.copy, patience);
    switch (look.result) {
        case LookResult::Gone:
            End(file, FileStage::Forgotten, look.outcome, std::nullopt, ends);
            return;
        case LookResult::Held:
        case LookResult::Incomplete:
            Wait(file, look.result == LookResult::Held, settings, ends);
            return;
        case LookResult::Refused:
            End(file, FileStage::Told, look.outcome,
                look.identity ? look.identity
                              : ReadFileIdentity(JoinPath(look.basis.downloadsFolder, file.name)),
                ends);
            return;
        case LookResult::Checked:
            file.checked = look;
            file.stage = FileStage::Checked;
            break;
    }
    // Checked: it settles from now on.
    file.stage = FileStage::Settling;
    file.since = clock_();
}

void LobbyFiles::Wait(LobbyFile& file, bool held, const Settings& settings,
                      const FileEndHandler& ends) {
    const Milliseconds now = clock_();
    file.stage = FileStage::Waiting;
    file.since = now;
    if (!file.waitingSince)
        file.waitingSince = now;
    if (now - *file.waitingSince < kLongestWaitMs)
        return;
    if (!held) {
        // Empty, or refused to this program, all this time: judged as it is.
        Look(file, Patience::JudgeAsItIs, settings, ends);
        return;
    }
    // Another program kept it to itself all this time. It stays, and never starts later by
    // itself: the player downloads it again once that program is done.
    DispatchOutcome outcome;
    outcome.result = DispatchResult::HeldByAnotherProgram;
    outcome.fileName = file.name;
    outcome.emulatorFolder = BasisOf(settings, file.copy).emulatorFolder;
    const std::optional<FileIdentity> stays =
        ReadFileIdentity(JoinPath(settings.DownloadsFolder, file.name));
    End(file, stays ? FileStage::Told : FileStage::Forgotten, outcome, stays, ends);
}

void LobbyFiles::EndSettle(LobbyFile& file, const Settings& settings, const FileEndHandler& ends) {
    const FileLaunch launch = LaunchLobbyFile(settings, file.checked, origins_, start_);
    switch (launch.result) {
        case LaunchResult::Launched:
            End(file, FileStage::Launched, launch.outcome, std::nullopt, ends);
            return;
        case LaunchResult::DownloadKept:
            End(file, FileStage::Launched, launch.outcome, file.checked.identity, ends);
            return;
        case LaunchResult::DownloadHeld:
            // The match runs; only the download is late to go.
            file.stage = FileStage::Launched;
            file.checked.outcome = launch.outcome;
            file.launchedAt = file.since = clock_();
            return;
        case LaunchResult::Refused:
            End(file, FileStage::Told, launch.outcome, file.checked.identity, ends);
            return;
        case LaunchResult::Held:
        case LaunchResult::Incomplete:
            Wait(file, launch.result == LaunchResult::Held, settings, ends);
            return;
        case LaunchResult::Gone:
            End(file, FileStage::Forgotten, launch.outcome, std::nullopt, ends);
            return;
        case LaunchResult::Changed:
            // Another download under the name, or other settings: a file of its own.
            file.waitingSince.reset();
            Look(file, Patience::Wait, settings, ends);
            return;
    }
}

void LobbyFiles::RetryDelete(LobbyFile& file, const FileEndHandler& ends) {
    const Milliseconds now = clock_();
    DispatchOutcome outcome = file.checked.outcome;
    switch (RemoveDownload(file.checked.basis, file.name)) {
        case LaunchResult::Launched:
            outcome.result = DispatchResult::Launched;
            End(file, FileStage::Launched, outcome, std::nullopt, ends);
            return;
        case LaunchResult::DownloadHeld:
            if (now - file.launchedAt < kLongestWaitMs) {
                file.since = now;
                return;
            }
            break;
        default:
            break;
    }
    outcome.result = DispatchResult::LaunchedDownloadKept;
    End(file, FileStage::Launched, outcome, file.checked.identity, ends);
}

void LobbyFiles::End(LobbyFile& file, FileStage stage, const DispatchOutcome& outcome,
                     std::optional<FileIdentity> stays, const FileEndHandler& ends) {
    file.stage = stage;
    file.ended = true;
    FileEnd end{stage, outcome, stays};
    end.outcome.fileName = file.name;
    if (ends)
        ends(end);
}

}  // namespace orvane
