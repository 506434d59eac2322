/*
 * Paths are built as text alone. For example, JoinPath(L"C:\\Games", L"a.bat") gives
 * "C:\Games\a.bat", and JoinPath(L"", L"a.bat") gives "a.bat".
 */
#include "runtime/path_text.h"

namespace orvane {

bool EndsWithSeparator(std::wstring_view path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

std::wstring WithFinalSeparator(std::wstring_view path) {
    std::wstring result(path);
    if (!result.empty() && !EndsWithSeparator(result))
        result += L'\\';
    return result;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path = WithFinalSeparator(folder);
    path += name;
    return path;
}

}  // namespace orvane
