#include "settings/path_helpers.h"

#include "runtime/dialogs.h"
#include "runtime/file_services.h"
#include "runtime/path_text.h"

namespace orvane {

std::wstring WithTrailingBackslash(std::wstring_view path) {
    return path.empty() ? std::wstring(L"\\") : WithFinalSeparator(path);
}

bool IsExistingFolder(std::wstring_view path) {
    return !path.empty() && PathSize(path).IsFolder();
}

std::wstring AskExistingFolder(const FolderChooser& chooser, std::wstring_view prompt,
                               std::wstring_view initialFolder) {
    const std::wstring chosen = chooser(prompt, initialFolder);
    if (chosen.empty() || !IsExistingFolder(chosen))
        return {};
    return WithTrailingBackslash(chosen);
}

std::wstring ProgramFolderOf(std::wstring_view programFileName) {
    std::size_t start = 0;
    if (!programFileName.empty() && programFileName.front() == L'"')
        start = 1;
    std::size_t folderEnd = 0;  // one past the last separator; 0 while none was seen
    for (std::size_t i = start; i < programFileName.size() && programFileName[i] != L'|'; ++i) {
        if (programFileName[i] == L'\\' || programFileName[i] == L'/')
            folderEnd = i + 1;
    }
    if (folderEnd == 0)
        return {};
    return std::wstring(programFileName.substr(start, folderEnd - start));
}

}  // namespace orvane
