#include "lobby/batch_dispatch.h"

#include <algorithm>
#include <string>

#include "lobby/batch_analysis.h"
#include "runtime/file_services.h"
#include "runtime/path_text.h"
#include "runtime/process_services.h"
#include "runtime/text_file_reader.h"
#include "runtime/zone_identifier.h"
#include "settings/path_helpers.h"

namespace orvane {

namespace {

// The checks on what the file names, in the order that decides which failure is told.
DispatchResult Verdict(const CheckBasis& basis, const BatchFacts& facts,
                       std::wstring_view fileName) {
    const std::wstring& folder = basis.emulatorFolder;
    if (facts.executable.empty())
        return DispatchResult::NoExecutableLine;
    if (!PathSize(folder + facts.executable).IsNonEmptyFile())
        return DispatchResult::ExecutableMissing;
    if (basis.checkRom) {
        if (facts.rom.empty())
            return DispatchResult::NoRomName;
        if (!PathSize(folder + L"games\\" + facts.rom).IsNonEmptyFile())
            return DispatchResult::RomMissing;
    }
    // Said before anything is copied: the platform starts neither the copy nor, from it, the
    // emulator when their paths are too long, although both can be copied and found.
    if (!IsStartablePath(folder + CopyNameOf(fileName), folder) ||
        !IsStartablePath(folder + facts.executable, folder)) {
        return DispatchResult::PathTooLongToStart;
    }
    return DispatchResult::Launched;
}

// Whether the path leads to that very file, whatever its spelling (an 8.3 name, a junction,
// letter case).
bool SameFile(const FileIdentity& file, std::wstring_view otherPath) {
    const std::optional<FileIdentity> other = ReadFileIdentity(otherPath);
    return other && file.numbered && other->numbered && other->volume == file.volume &&
           other->fileIndex == file.fileIndex;
}

}  // namespace

CheckBasis BasisOf(const Settings& settings, EmulatorCopy copy) {
    return {settings.DownloadsFolder, WithTrailingBackslash(FolderOf(settings, copy)),
            settings.CheckRom != 0};
}

std::wstring CopyNameOf(std::wstring_view fileName) {
    std::wstring name(fileName);
    std::replace(name.begin(), name.end(), L'%', L'_');
    return name;
}

StartedBatch StartCopyHidden(std::wstring_view copyPath, std::wstring_view emulatorFolder) {
    // The copy's path is the emulator folder and its name.
    return StartBatchFile(emulatorFolder,
                          copyPath.substr(std::min(emulatorFolder.size(), copyPath.size())));
}

FileLook LookAtLobbyFile(const Settings& settings, std::wstring_view fileName, EmulatorCopy copy,
                         Patience patience) {
    FileLook look;
    look.copy = copy;
    look.basis = BasisOf(settings, copy);
    look.outcome.fileName = fileName;
    look.outcome.emulatorFolder = look.basis.emulatorFolder;
    const auto refused = [&look](DispatchResult result) {
        look.result = LookResult::Refused;
        look.outcome.result = result;
        return look;
    };
    const auto waiting = [&look](LookResult result) {
        look.result = result;
        return look;
    };

    // A hand-edited folder may lack its final separator: the join adds one.
    const std::wstring path = JoinPath(look.basis.downloadsFolder, fileName);
    FileAccess access = FileAccess::Failed;
    std::optional<TextFileReader> reader = TextFileReader::Open(path, &access);
    if (!reader) {
        switch (access) {
            case FileAccess::Missing:
                return waiting(LookResult::Gone);
            case FileAccess::Held:
                return waiting(LookResult::Held);
            case FileAccess::Denied:
                // Access is denied to a file that is still being written or deleted, but also
                // to a read-only one, which nobody finishes: only a writable file is waited for.
                if (patience == Patience::Wait && IsWritableFile(path))
                    return waiting(LookResult::Incomplete);
                break;
            case FileAccess::Done:
            case FileAccess::Failed:
                break;
        }
        return refused(DispatchResult::NoExecutableLine);  // unreadable: it names nothing
    }
    look.identity = reader->Identity();
    // One browser leaves the file empty under its final name until the download is done.
    if (reader->Size() == 0 && patience == Patience::Wait)
        return waiting(LookResult::Incomplete);
    const BatchFacts facts = ReadBatchFacts(*reader);
    reader.reset();

    look.outcome.executable = facts.executable;
    const DispatchResult verdict = Verdict(look.basis, facts, fileName);
    if (verdict != DispatchResult::Launched)
        return refused(verdict);
    return waiting(LookResult::Checked);
}

FileLaunch LaunchLobbyFile(const Settings& settings, const FileLook& checked,
                           const LobbyOrigins& origins, const CopyStarter& start) {
    FileLaunch launch{LaunchResult::Changed, checked.outcome};
    const auto ended = [&launch](LaunchResult result) {
        launch.result = result;
        return launch;
    };
    const auto refused = [&launch](DispatchResult result) {
        launch.result = LaunchResult::Refused;
        launch.outcome.result = result;
        return launch;
    };
    if (BasisOf(settings, checked.copy) != checked.basis || !checked.identity)
        return ended(LaunchResult::Changed);

    const std::wstring& fileName = checked.outcome.fileName;
    const std::wstring& emulatorFolder = checked.basis.emulatorFolder;
    const std::wstring download = JoinPath(checked.basis.downloadsFolder, fileName);
    // Kept open while it is copied: nothing can write, rename or delete it meanwhile, so the
    // copy is the file that was checked.
    OpenedFile source = OpenKeptAsItIs(download);
    switch (source.access) {
        case FileAccess::Done:
            break;
        case FileAccess::Missing:
            return ended(LaunchResult::Gone);
        case FileAccess::Held:
            return ended(LaunchResult::Held);
        case FileAccess::Denied:
            return ended(LaunchResult::Incomplete);
        case FileAccess::Failed:
            return refused(DispatchResult::CopyFailed);
    }
    const std::optional<FileIdentity> identity = IdentityOf(source.handle.get());
    if (!identity || !identity->SameFileAs(*checked.identity))
        return ended(LaunchResult::Changed);

    // Read now, not on arrival: a browser renames the download to its name first and notes
    // where it came from afterwards. No note, or one that names no address, says nothing.
    const ZoneNote note = ReadZoneIdentifier(download);
    if (note.access == FileAccess::Held)
        return ended(LaunchResult::Held);
    const Origin origin = note.access == FileAccess::Done
                              ? JudgeOrigin(ParseZoneIdentifier(note.lines), origins)
                              : Origin{};
    launch.outcome.originHost = origin.host;
    if (origin.verdict == OriginVerdict::Foreign)
        return refused(DispatchResult::ForeignOrigin);

    // A downloads folder that is the emulator folder already holds the file where it runs: a
    // copy onto itself would only fail. Run where it lies, a name with "%" would not start as
    // itself.
    const bool inPlace = SameFile(*identity, emulatorFolder + fileName);
    const std::wstring copyName = CopyNameOf(fileName);
    if (inPlace && copyName != fileName)
        return refused(DispatchResult::PercentNameInPlace);
    const std::wstring target = emulatorFolder + copyName;
    if (!inPlace) {
        // A folder that cannot be made fails the copy, which says so.
        if (!PathSize(emulatorFolder).IsFolder())
            (void)CreateFolder(emulatorFolder);
        if (!CopyFileTo(download, target))
            return refused(DispatchResult::CopyFailed);
    }
    source.handle.reset();
    // The download goes only once its copy runs; otherwise it stays for another try, and the
    // copy that did not start goes (unless the two are one and the same file).
    if (!start(target, emulatorFolder).started) {
        if (!inPlace)
            (void)RemoveFile(target);
        return refused(DispatchResult::StartRefused);
    }
    const LaunchResult removed =
        inPlace ? LaunchResult::DownloadKept : RemoveDownload(checked.basis, fileName);
    launch.outcome.result = removed == LaunchResult::Launched
                                ? DispatchResult::Launched
                                : DispatchResult::LaunchedDownloadKept;
    return ended(removed);
}

LaunchResult RemoveDownload(const CheckBasis& basis, std::wstring_view fileName) {
    switch (RemoveFile(JoinPath(basis.downloadsFolder, fileName))) {
        case FileAccess::Done:
        case FileAccess::Missing:
            return LaunchResult::Launched;
        case FileAccess::Held:
        case FileAccess::Denied:
            // Virus scanners hold a fresh file for a moment, and deny its deletion meanwhile.
            return LaunchResult::DownloadHeld;
        case FileAccess::Failed:
            break;
    }
    return LaunchResult::DownloadKept;
}

}  // namespace orvane
