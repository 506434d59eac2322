#pragma once
// What became of one lobby file: the watcher learns from it, the app tells the player.
#include <optional>
#include <string>

#include "lobby/origin.h"

namespace orvane {

enum class DispatchResult {
    Launched,              // the copy runs and the download is gone
    LaunchedDownloadKept,  // the copy runs; the download stays (it is the copy, or undeletable)
    NoExecutableLine,      // the file names no "<program>.exe -connect" line
    ExecutableMissing,     // the emulator folder lacks the executable, or it is empty
    NoRomName,             // no "games\<name>" in the file while the ROM is checked
    RomMissing,            // the emulator's games folder lacks the ROM, or it is empty
    PathTooLongToStart,    // the copy or the emulator could not be started from that folder
    CopyFailed,            // the emulator folder refused the copy
    StartRefused,          // the platform would not start the copy, which was taken away again
    HeldByAnotherProgram,  // another program kept the file to itself for the whole wait
    ForeignOrigin,         // the browser noted that it came from another site: refused
    PercentNameInPlace,    // a name with "%" in a downloads folder that is the emulator folder
    Unreadable,            // the file could not be read: refused to this program, or read-only
    ChangedUnderItsName,   // other files kept taking its name until its way ran out of time
    ClosedBeforeLaunch,    // the launcher was closed while the file was on its way: not started
    RestrictedZone,        // Windows placed the file's source among the restricted sites: refused
    OriginNotConfirmed,    // the browser recorded no address, and the player did not confirm it
};

struct DispatchOutcome {
    DispatchResult result = DispatchResult::NoExecutableLine;
    // What the dispatch had learnt when it ended: the emulator folder (with its final "\")
    // once the name gave a role token, the executable as the file names it once read.
    std::wstring emulatorFolder;
    std::wstring executable;
    std::wstring fileName;  // the download's bare name
    // The site the browser noted it came from, once that was read; "" when none was noted, or
    // the note could not be read.
    std::wstring originHost;
    // What its origin check found, once it was made.
    std::optional<OriginVerdict> origin = std::nullopt;

    [[nodiscard]] bool operator==(const DispatchOutcome&) const = default;

    // The download is no longer in the downloads folder: the same name arriving again is a
    // new match.
    [[nodiscard]] bool DownloadGone() const { return result == DispatchResult::Launched; }
};

}  // namespace orvane
