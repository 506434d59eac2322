#include "lobby/batch_dispatch.h"

#include <optional>
#include <string>

#include "lobby/batch_analysis.h"
#include "runtime/dialogs.h"
#include "runtime/file_services.h"
#include "runtime/process_services.h"
#include "runtime/shortened_text.h"
#include "settings/emulator_copies.h"
#include "settings/path_helpers.h"

namespace orvane {

namespace {

// Gives a fresh download a moment to be released by the browser or a virus scanner
// before it is copied.
constexpr unsigned kSettleMilliseconds = 500;

void ShowError(std::wstring_view title, std::wstring_view text) {
    ShowMessage(title, text, kMessageError);
}

void ShowStartError(std::wstring_view emulatorFolder) {
    ShowError(L"Ошибка",
              L"Не удалось запустить BAT-файл в папке:\n" + ShortenedForMessage(emulatorFolder));
}

}  // namespace

std::wstring BatchPathFor(std::wstring_view downloadsFolder, std::wstring_view fileName) {
    std::wstring path(downloadsFolder);
    // A hand-edited folder may lack its final separator; without one the name would run
    // into the folder's own name and point somewhere else entirely.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    path += fileName;
    return path;
}

void DispatchBatchFile(const Settings& settings, std::wstring_view fileName) {
    DispatchBatchFileStartingWith(
        settings, fileName, [](std::wstring_view copyPath, std::wstring_view emulatorFolder) {
            return StartProgram(copyPath, L"", emulatorFolder, StartOptions::Hidden);
        });
}

void DispatchBatchFileStartingWith(const Settings& settings, std::wstring_view fileName,
                                   const CopyStarter& startCopy) {
    const std::wstring batchPath = BatchPathFor(settings.DownloadsFolder, fileName);

    const std::optional<EmulatorCopy> slot = SlotFromFileName(fileName);
    if (!slot)
        return;  // not a lobby file: left alone without a word

    const std::wstring emulatorFolder = WithTrailingBackslash(FolderOf(settings, *slot));

    const std::wstring executable = ExecutableFromBatch(batchPath);
    if (executable.empty()) {
        ShowError(L"Ошибка", L"Не удалось определить исполняемый файл в BAT.");
        return;
    }
    if (PathSize(emulatorFolder + executable) <= 0) {
        ShowError(L"Ошибка настроек", L"Не найден файл " + ShortenedForMessage(executable) +
                                          L" в папке:\n" + ShortenedForMessage(emulatorFolder) +
                                          L"\nПроверьте настройки.");
        return;
    }

    if (settings.CheckRom != 0) {
        const std::wstring rom = RomFromBatch(batchPath);
        if (rom.empty()) {
            ShowError(L"Ошибка", L"Не удалось извлечь имя ROM из BAT-файла.");
            return;
        }
        if (PathSize(emulatorFolder + L"games\\" + rom) <= 0) {
            ShowError(L"Ошибка запуска", L"Проверьте актуальность ромов с помощью Updater.exe");
            return;
        }
    }

    const std::wstring targetPath = emulatorFolder + std::wstring(fileName);
    // Said before anything is copied: the platform starts neither the copy nor, from it, the
    // emulator when their paths are too long, although both can be copied and found.
    if (!IsStartablePath(targetPath, emulatorFolder) ||
        !IsStartablePath(emulatorFolder + executable, emulatorFolder)) {
        ShowStartError(emulatorFolder);
        return;
    }

    // A folder that cannot be made fails the copy below, which says so.
    if (PathSize(emulatorFolder) != kPathFolder)
        (void)CreateFolder(emulatorFolder);

    Pause(kSettleMilliseconds);
    if (!CopyFileTo(batchPath, targetPath)) {
        ShowError(L"Ошибка",
                  L"Не удалось скопировать BAT-файл в " + ShortenedForMessage(emulatorFolder));
        return;
    }
    // The download goes only once its copy runs; otherwise it stays for another try, and
    // the copy that did not start goes (unless the two are one and the same file).
    if (!startCopy(targetPath, emulatorFolder)) {
        if (!SameNameIgnoringCase(targetPath, batchPath))
            (void)RemoveFile(targetPath);
        ShowStartError(emulatorFolder);
        return;
    }
    // A download that cannot be deleted stays; the watcher has seen it and leaves it alone.
    if (!SameNameIgnoringCase(targetPath, batchPath))
        (void)RemoveFile(batchPath);
}

}  // namespace orvane
