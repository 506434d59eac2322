#include "lobby/lobby_files.h"

#include <algorithm>

#include "runtime/path_text.h"

namespace orvane {

namespace {

Seen SeenOf(LookResult result) {
    switch (result) {
        case LookResult::Checked:
            return Seen::Checked;
        case LookResult::Refused:
            return Seen::Refused;
        case LookResult::Held:
            return Seen::Held;
        case LookResult::Empty:
            return Seen::Empty;
        case LookResult::Denied:
            return Seen::Denied;
        case LookResult::Unreadable:
            return Seen::Unreadable;
        case LookResult::Gone:
            break;
    }
    return Seen::Gone;
}

Seen SeenOf(IdentifiedDelete deleted) {
    switch (deleted) {
        case IdentifiedDelete::Deleted:
        case IdentifiedDelete::Gone:
            return Seen::Deleted;
        case IdentifiedDelete::Held:
            return Seen::DeleteHeld;
        case IdentifiedDelete::Touched:
            return Seen::Touched;
        case IdentifiedDelete::Replaced:
            return Seen::Replaced;
        case IdentifiedDelete::Failed:
            break;
    }
    return Seen::Kept;
}

Seen SeenOf(const FileLaunch& launch) {
    switch (launch.result) {
        case LaunchResult::Started:
            return launch.deleted ? SeenOf(*launch.deleted) : Seen::Kept;
        case LaunchResult::Refused:
            return Seen::Refused;
        case LaunchResult::Held:
            return Seen::Held;
        case LaunchResult::Denied:
            return Seen::Denied;
        case LaunchResult::Changed:
            return Seen::Changed;
        case LaunchResult::AwaitNote:
            return Seen::AwaitNote;
        case LaunchResult::Ask:
            return Seen::Ask;
        case LaunchResult::Gone:
            break;
    }
    return Seen::Gone;
}

}  // namespace

bool LobbyFiles::Has(std::wstring_view folder, std::wstring_view name) const {
    return std::any_of(files_.begin(), files_.end(), [&](const LobbyFile& file) {
        return file.name == name && file.folder == folder;
    });
}

void LobbyFiles::Arrive(const std::wstring& folder, const std::wstring& name, EmulatorCopy copy,
                        const Settings& settings, const FileEndHandler& ends) {
    if (Has(folder, name))
        return;
    const Milliseconds now = seams_.clock();
    LobbyFile file{folder, name, copy, now, Waiting{now, now, WaitCause::NotLookedAt}};
    // Its first step is a look, which never ends in a delete.
    if (Advance(file, settings, ends) == Progress::GoesOn)
        files_.push_back(std::move(file));
}

void LobbyFiles::Step(const Settings& settings, const FileEndHandler& ends) {
    // By position: a handler never adds a file, so the files stay where they are.
    std::vector<Progress> progress(files_.size(), Progress::GoesOn);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (DueAt(files_[i].stage) <= seams_.clock())
            progress[i] = Advance(files_[i], settings, ends);
    }
    Settle(progress, settings, ends);
}

void LobbyFiles::Answer(std::wstring_view folder, std::wstring_view name, bool yes,
                        const Settings& settings, const FileEndHandler& ends) {
    std::vector<Progress> progress(files_.size(), Progress::GoesOn);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        LobbyFile& file = files_[i];
        const auto* asking = std::get_if<Asking>(&file.stage);
        if (!asking || file.folder != folder || file.name != name)
            continue;
        const Milliseconds now = seams_.clock();
        const DispatchOutcome outcome = asking->outcome;
        progress[i] = Take(
            file,
            NextMove(file.stage, yes ? Seen::AnsweredYes : Seen::AnsweredNo, now, file.arrivedAt),
            outcome, std::nullopt, ends);
        // Told yes, it is launched at once.
        if (progress[i] == Progress::GoesOn && DueAt(file.stage) <= now)
            progress[i] = Advance(file, settings, ends);
    }
    Settle(progress, settings, ends);
}

void LobbyFiles::Settle(const std::vector<Progress>& progress, const Settings& settings,
                        const FileEndHandler& ends) {
    std::vector<LobbyFile> retaken;
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] == Progress::NameRetaken)
            retaken.push_back(files_[i]);
    }
    std::size_t index = 0;
    std::erase_if(files_, [&](const LobbyFile&) { return progress[index++] != Progress::GoesOn; });
    // A download that took a launched file's name sets out as a new one.
    for (const LobbyFile& file : retaken)
        Arrive(file.folder, file.name, file.copy, settings, ends);
}

void LobbyFiles::Close(const FileEndHandler& ends) {
    for (LobbyFile& file : files_) {
        const Milliseconds now = seams_.clock();
        Seen seen = Seen::Closing;
        DispatchOutcome outcome;
        outcome.fileName = file.name;
        if (const auto* settling = std::get_if<Settling>(&file.stage)) {
            outcome = settling->checked.outcome;
        } else if (const auto* asking = std::get_if<Asking>(&file.stage)) {
            outcome = asking->outcome;
        } else if (const auto* deleting = std::get_if<Deleting>(&file.stage)) {
            // One last try: the journal then says whether the download stays.
            seen = SeenOf(DeleteLaunchedDownload(file.folder, file.name, deleting->launched));
            if (seen == Seen::DeleteHeld)
                seen = Seen::Closing;
            outcome = deleting->outcome;
        }
        End(file, NextMove(file.stage, seen, now, file.arrivedAt), outcome, std::nullopt, ends);
    }
    files_.clear();
}

std::optional<Milliseconds> LobbyFiles::NextDue() const {
    std::optional<Milliseconds> next;
    for (const LobbyFile& file : files_) {
        if (!std::holds_alternative<Asking>(file.stage) && (!next || DueAt(file.stage) < *next))
            next = DueAt(file.stage);
    }
    return next;
}

LobbyFiles::Progress LobbyFiles::Advance(LobbyFile& file, const Settings& settings,
                                         const FileEndHandler& ends) {
    for (;;) {
        const Milliseconds now = seams_.clock();
        FileLook look;
        FileLaunch launch;
        Seen seen = Seen::Gone;
        DispatchOutcome outcome;
        std::optional<FileIdentity> lookedAt;
        if (std::holds_alternative<Waiting>(file.stage)) {
            look = seams_.look(BasisOf(file.folder, settings, file.copy), file.name, file.copy);
            seen = SeenOf(look.result);
            outcome = look.outcome;
            lookedAt = look.identity;
        } else if (const auto* settling = std::get_if<Settling>(&file.stage)) {
            const LaunchTerms terms{now - file.arrivedAt < kLongestNoteWaitMs,
                                    settling->originConfirmed};
            launch = LaunchLobbyFile(settings, settling->checked, origin_, seams_.start, terms);
            seen = SeenOf(launch);
            outcome = launch.outcome;
        } else if (const auto* deleting = std::get_if<Deleting>(&file.stage)) {
            seen = SeenOf(DeleteLaunchedDownload(file.folder, file.name, deleting->launched));
            outcome = deleting->outcome;
        } else {
            return Progress::GoesOn;  // asking: the answer moves it on
        }
        const Progress progress =
            Take(file, NextMove(file.stage, seen, now, file.arrivedAt, {&look, &launch}), outcome,
                 lookedAt, ends);
        // A file that changed under its name is looked at again at once.
        if (progress != Progress::GoesOn || DueAt(file.stage) > now)
            return progress;
    }
}

LobbyFiles::Progress LobbyFiles::Take(LobbyFile& file, const WayMove& move,
                                      const DispatchOutcome& outcome,
                                      std::optional<FileIdentity> lookedAt,
                                      const FileEndHandler& ends) {
    if (!move.next) {
        End(file, move, outcome, lookedAt, ends);
        return move.setOutAnew ? Progress::NameRetaken : Progress::Ended;
    }
    file.stage = *move.next;
    if (move.action == WayAction::Ask) {
        if (!seams_.ask) {
            return Take(file,
                        NextMove(file.stage, Seen::AnsweredNo, seams_.clock(), file.arrivedAt),
                        outcome, std::nullopt, ends);
        }
        seams_.ask(file, outcome);
    }
    return Progress::GoesOn;
}

void LobbyFiles::End(const LobbyFile& file, const WayMove& move, DispatchOutcome outcome,
                     std::optional<FileIdentity> lookedAt, const FileEndHandler& ends) {
    if (move.result)
        outcome.result = *move.result;
    outcome.fileName = file.name;
    FileEnd end{WayEnd::Forgotten, file.folder, outcome, std::nullopt, file.arrivedAt};
    if (move.action == WayAction::Tell) {
        const bool started = outcome.result == DispatchResult::Launched ||
                             outcome.result == DispatchResult::LaunchedDownloadKept;
        end.way = started ? WayEnd::Launched : WayEnd::Told;
        // What stays is remembered with its file: the one that was judged, else the one the
        // name leads to now.
        if (outcome.result != DispatchResult::Launched)
            end.stays = lookedAt ? lookedAt : ReadFileIdentity(JoinPath(file.folder, file.name));
    }
    if (ends)
        ends(end);
}

}  // namespace orvane
