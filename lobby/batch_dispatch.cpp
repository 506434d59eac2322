#include "lobby/batch_dispatch.h"

#include <optional>
#include <string>

#include "lobby/batch_analysis.h"
#include "runtime/file_services.h"
#include "runtime/path_text.h"
#include "runtime/process_services.h"
#include "settings/emulator_copies.h"
#include "settings/path_helpers.h"

namespace orvane {

namespace {

// Gives a fresh download a moment to be released by the browser or a virus scanner
// before it is copied.
constexpr unsigned kSettleMilliseconds = 500;

}  // namespace

DispatchOutcome DispatchBatchFile(const Settings& settings, std::wstring_view fileName) {
    return DispatchBatchFileStartingWith(
        settings, fileName, [](std::wstring_view copyPath, std::wstring_view emulatorFolder) {
            return StartProgram(copyPath, L"", emulatorFolder, StartOptions::Hidden);
        });
}

DispatchOutcome DispatchBatchFileStartingWith(const Settings& settings, std::wstring_view fileName,
                                              const CopyStarter& startCopy) {
    // A hand-edited folder may lack its final separator: the join adds one.
    const std::wstring batchPath = JoinPath(settings.DownloadsFolder, fileName);

    DispatchOutcome outcome;
    const std::optional<EmulatorCopy> slot = SlotFromFileName(fileName);
    if (!slot)
        return outcome;  // not a lobby file: left alone without a word
    const auto ended = [&outcome](DispatchResult result) {
        outcome.result = result;
        return outcome;
    };

    outcome.emulatorFolder = WithTrailingBackslash(FolderOf(settings, *slot));
    const std::wstring& emulatorFolder = outcome.emulatorFolder;

    outcome.executable = ExecutableFromBatch(batchPath);
    const std::wstring& executable = outcome.executable;
    if (executable.empty())
        return ended(DispatchResult::NoExecutableLine);
    if (!PathSize(emulatorFolder + executable).IsNonEmptyFile())
        return ended(DispatchResult::ExecutableMissing);

    if (settings.CheckRom != 0) {
        const std::wstring rom = RomFromBatch(batchPath);
        if (rom.empty())
            return ended(DispatchResult::NoRomName);
        if (!PathSize(emulatorFolder + L"games\\" + rom).IsNonEmptyFile())
            return ended(DispatchResult::RomMissing);
    }

    const std::wstring targetPath = emulatorFolder + std::wstring(fileName);
    // Said before anything is copied: the platform starts neither the copy nor, from it, the
    // emulator when their paths are too long, although both can be copied and found.
    if (!IsStartablePath(targetPath, emulatorFolder) ||
        !IsStartablePath(emulatorFolder + executable, emulatorFolder)) {
        return ended(DispatchResult::PathTooLongToStart);
    }

    // A folder that cannot be made fails the copy below, which says so.
    if (!PathSize(emulatorFolder).IsFolder())
        (void)CreateFolder(emulatorFolder);

    Pause(kSettleMilliseconds);
    // A downloads folder that is the emulator folder already holds the file where it runs:
    // a copy onto itself would only fail.
    const bool sameFile = SameNameIgnoringCase(targetPath, batchPath);
    if (!sameFile && !CopyFileTo(batchPath, targetPath))
        return ended(DispatchResult::CopyFailed);
    // The download goes only once its copy runs; otherwise it stays for another try, and
    // the copy that did not start goes (unless the two are one and the same file).
    if (!startCopy(targetPath, emulatorFolder)) {
        if (!sameFile)
            (void)RemoveFile(targetPath);
        return ended(DispatchResult::StartRefused);
    }
    // A download that cannot be deleted stays; the watcher has seen it and leaves it alone.
    if (sameFile || !RemoveFile(batchPath))
        return ended(DispatchResult::LaunchedDownloadKept);
    return ended(DispatchResult::Launched);
}

}  // namespace orvane
