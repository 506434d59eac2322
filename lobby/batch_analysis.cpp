#include "lobby/batch_analysis.h"

#include <windows.h>

#include <string>

#include "lobby/role_tokens.h"
#include "runtime/text_file_reader.h"

namespace orvane {

namespace {

// The platform's own lower-case mapping; it maps one character to one character, so a
// position found in the copy is the same position in the original.
std::wstring LowerCase(std::wstring_view text) {
    std::wstring lower(text);
    if (!lower.empty())
        ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

bool Contains(std::wstring_view text, std::wstring_view token) {
    return text.find(token) != std::wstring_view::npos;
}

// Only blanks are trimmed: a tab or a quote before the name stays part of it.
std::wstring_view TrimSpaces(std::wstring_view text) {
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring_view::npos)
        return {};
    const auto last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

bool EndsRomName(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'"';
}

// Reads the file line by line and returns the first non-empty result of the rule.
template <typename Rule>
std::wstring FirstLineResult(const std::wstring& batchPath, Rule rule) {
    auto reader = TextFileReader::Open(batchPath);
    if (!reader)
        return {};
    std::wstring result;
    while (result.empty() && !reader->AtEnd()) {
        result = rule(reader->ReadLine());
    }
    return result;
}

}  // namespace

std::optional<EmulatorCopy> SlotFromFileName(std::wstring_view fileName) {
    const std::wstring name = LowerCase(fileName);
    for (const RoleToken& row : kRoleTokens) {
        if (Contains(name, row.token))
            return row.copy;
    }
    return std::nullopt;
}

std::wstring ExecutableFromLine(std::wstring_view line) {
    const std::wstring lower = LowerCase(line);
    if (!Contains(lower, L".exe") || !Contains(lower, L"-connect"))
        return {};
    // The name must be written with a lower-case extension in the line itself.
    const auto dot = line.find(L".exe");
    if (dot == std::wstring_view::npos)
        return {};
    return std::wstring(TrimSpaces(line.substr(0, dot + 4)));
}

std::wstring RomFromLine(std::wstring_view line) {
    constexpr std::wstring_view kGames = L"games\\";
    const auto found = LowerCase(line).find(kGames);
    if (found == std::wstring::npos)
        return {};
    auto start = found + kGames.size();
    if (start < line.size() && line[start] == L'"')
        ++start;
    auto end = start;
    while (end < line.size() && !EndsRomName(line[end]))
        ++end;
    return std::wstring(line.substr(start, end - start));
}

std::wstring ExecutableFromBatch(const std::wstring& batchPath) {
    return FirstLineResult(batchPath, ExecutableFromLine);
}

std::wstring RomFromBatch(const std::wstring& batchPath) {
    return FirstLineResult(batchPath, RomFromLine);
}

}  // namespace orvane
