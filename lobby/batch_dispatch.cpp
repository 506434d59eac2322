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

// The launch's steps, each of which may end it; each goes on only where the one before did.
class LaunchSteps {
  public:
    LaunchSteps(const Settings& settings, const FileLook& checked, const OriginTerms& origin,
                const CopyStarter& start, const LaunchTerms& terms)
        : settings_(settings),
          checked_(checked),
          origin_(origin),
          start_(start),
          terms_(terms),
          download_(JoinPath(checked.basis.downloadsFolder, checked.outcome.fileName)),
          copyPath_(checked.basis.emulatorFolder + CopyNameOf(checked.outcome.fileName)) {
        launch_.outcome = checked.outcome;
    }

    // Still the file that was checked, with the settings as they are; kept open from now on
    // until its copy is made, so that nothing can write, rename or delete it meanwhile.
    bool Recheck() {
        if (BasisOf(checked_.basis.downloadsFolder, settings_, checked_.copy) != checked_.basis)
            return End(LaunchResult::Changed);
        source_ = OpenKeptAsItIs(download_);
        switch (source_.access) {
            case FileAccess::Done:
                break;
            case FileAccess::Missing:
                return End(LaunchResult::Gone);
            case FileAccess::Held:
                return End(LaunchResult::Held);
            case FileAccess::Denied:
                return End(LaunchResult::Denied);
            case FileAccess::Failed:
                return Refuse(DispatchResult::CopyFailed);
        }
        launch_.launched = IdentityOf(source_.handle.get());
        if (checked_.identity && launch_.launched)
            return launch_.launched->SameFileAs(*checked_.identity) || End(LaunchResult::Changed);
        // Which file the look read is not known: what the kept handle reads is checked anew.
        std::optional<TextFileReader> reader = TextFileReader::Over(source_.handle.get());
        if (!reader)
            return Refuse(DispatchResult::CopyFailed);
        const BatchFacts facts = ReadBatchFacts(*reader);
        launch_.outcome.executable = facts.executable;
        const DispatchResult verdict = Verdict(checked_.basis, facts, checked_.outcome.fileName);
        return verdict == DispatchResult::Launched || Refuse(verdict);
    }

    // Read now, not on arrival: a browser renames the download to its name first and notes
    // where it came from afterwards, where the volume keeps such notes.
    bool CheckOrigin() {
        const NoteOfDownload note = ReadZoneIdentifier(download_);
        if (note.state == NoteState::Held)
            return End(LaunchResult::Held);
        if (note.state == NoteState::Missing && terms_.noteMayStillCome &&
            origin_.keepsNotes(download_)) {
            return End(LaunchResult::AwaitNote);
        }
        const Origin origin = DecideOrigin(note, origin_.origins, origin_.windows);
        launch_.outcome.originHost = origin.host;
        launch_.outcome.origin = origin.verdict;
        switch (origin.verdict) {
            case OriginVerdict::Foreign:
                return Refuse(DispatchResult::ForeignOrigin);
            case OriginVerdict::Restricted:
                return Refuse(DispatchResult::RestrictedZone);
            case OriginVerdict::Ask:
                return terms_.originConfirmed || End(LaunchResult::Ask);
            default:
                return true;
        }
    }

    // A downloads folder that is the emulator folder already holds the file where it runs: a
    // copy onto itself would only fail. Run where it lies, a name with "%" would not start as
    // itself.
    bool Copy() {
        const std::wstring& fileName = checked_.outcome.fileName;
        const std::wstring& emulatorFolder = checked_.basis.emulatorFolder;
        const std::optional<FileIdentity> there = ReadFileIdentity(emulatorFolder + fileName);
        inPlace_ = launch_.launched && there && there->SameFileAs(*launch_.launched);
        if (inPlace_)
            return CopyNameOf(fileName) == fileName || Refuse(DispatchResult::PercentNameInPlace);
        // A folder that cannot be made fails the copy, which says so.
        if (!PathSize(emulatorFolder).IsFolder())
            (void)CreateFolder(emulatorFolder);
        return CopyFileTo(download_, copyPath_) || Refuse(DispatchResult::CopyFailed);
    }

    // The download goes only once its copy runs; otherwise it stays for another try, and the
    // copy that did not start goes (unless the two are one and the same file).
    bool Start() {
        source_.handle.reset();
        if (start_(copyPath_, checked_.basis.emulatorFolder).started)
            return true;
        if (!inPlace_)
            (void)RemoveFile(copyPath_);
        return Refuse(DispatchResult::StartRefused);
    }

    // Only the file that was copied is deleted: another that took its name stays.
    void DeleteDownload() {
        launch_.result = LaunchResult::Started;
        if (!inPlace_ && launch_.launched) {
            launch_.deleted = DeleteLaunchedDownload(checked_.basis.downloadsFolder,
                                                     checked_.outcome.fileName, *launch_.launched);
        }
        launch_.outcome.result = DownloadGoneAfter(launch_.deleted)
                                     ? DispatchResult::Launched
                                     : DispatchResult::LaunchedDownloadKept;
    }

    [[nodiscard]] const FileLaunch& Result() const { return launch_; }

  private:
    static bool DownloadGoneAfter(const std::optional<IdentifiedDelete>& deleted) {
        return deleted == IdentifiedDelete::Deleted || deleted == IdentifiedDelete::Gone ||
               deleted == IdentifiedDelete::Replaced;
    }
    bool End(LaunchResult result) {
        launch_.result = result;
        return false;
    }
    bool Refuse(DispatchResult result) {
        launch_.outcome.result = result;
        return End(LaunchResult::Refused);
    }

    const Settings& settings_;
    const FileLook& checked_;
    const OriginTerms& origin_;
    const CopyStarter& start_;
    const LaunchTerms& terms_;
    const std::wstring download_;
    const std::wstring copyPath_;
    FileLaunch launch_;
    OpenedFile source_;
    bool inPlace_ = false;
};

}  // namespace

CheckBasis BasisOf(std::wstring_view downloadsFolder, const Settings& settings, EmulatorCopy copy) {
    return {std::wstring(downloadsFolder), WithTrailingBackslash(FolderOf(settings, copy)),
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

FileLook LookAtLobbyFile(const CheckBasis& basis, std::wstring_view fileName, EmulatorCopy copy) {
    FileLook look;
    look.copy = copy;
    look.basis = basis;
    look.outcome.fileName = fileName;
    look.outcome.emulatorFolder = basis.emulatorFolder;
    const auto ended = [&look](LookResult result) {
        look.result = result;
        return look;
    };

    // A hand-edited folder may lack its final separator: the join adds one.
    const std::wstring path = JoinPath(basis.downloadsFolder, fileName);
    FileAccess access = FileAccess::Failed;
    std::optional<TextFileReader> reader = TextFileReader::Open(path, &access);
    if (!reader) {
        switch (access) {
            case FileAccess::Missing:
                return ended(LookResult::Gone);
            case FileAccess::Held:
                return ended(LookResult::Held);
            case FileAccess::Denied:
                // Denied to a file being deleted (whose attributes are refused too) or one
                // whose permissions shut this program out; a read-only file is refused for
                // good.
                return ended(IsReadOnlyFile(path) ? LookResult::Unreadable : LookResult::Denied);
            case FileAccess::Done:
            case FileAccess::Failed:
                break;
        }
        return ended(LookResult::Unreadable);
    }
    look.identity = reader->Identity();
    // One browser leaves the file empty under its final name until the download is done.
    if (reader->Size() == 0)
        return ended(LookResult::Empty);
    const BatchFacts facts = ReadBatchFacts(*reader);
    reader.reset();

    look.outcome.executable = facts.executable;
    const DispatchResult verdict = Verdict(basis, facts, fileName);
    if (verdict != DispatchResult::Launched) {
        look.outcome.result = verdict;
        return ended(LookResult::Refused);
    }
    return ended(LookResult::Checked);
}

FileLaunch LaunchLobbyFile(const Settings& settings, const FileLook& checked,
                           const OriginTerms& origin, const CopyStarter& start,
                           const LaunchTerms& terms) {
    LaunchSteps steps(settings, checked, origin, start, terms);
    if (steps.Recheck() && steps.CheckOrigin() && steps.Copy() && steps.Start())
        steps.DeleteDownload();
    return steps.Result();
}

IdentifiedDelete DeleteLaunchedDownload(std::wstring_view downloadsFolder,
                                        std::wstring_view fileName, const FileIdentity& launched) {
    return DeleteIfSameFile(JoinPath(downloadsFolder, fileName), launched);
}

}  // namespace orvane
