#pragma once
// What a lobby batch file is for: its emulator copy, the executable it starts and the ROM
// it loads.
#include <string>
#include <string_view>

namespace orvane {

inline constexpr wchar_t kSlotP1[] = L"p1";
inline constexpr wchar_t kSlotP2[] = L"p2";

// "p1" for names holding host or lurker_1, "p2" for join or lurker_2 (any case), else "".
std::wstring SlotFromFileName(std::wstring_view fileName);

// The executable named by the first line holding ".exe" and "-connect", or "".
std::wstring ExecutableFromBatch(const std::wstring& batchPath);

// The ROM name after the first "games\" of the first line that has one, or "".
std::wstring RomFromBatch(const std::wstring& batchPath);

// The same rules on one line of text ("" when the line does not qualify).
std::wstring ExecutableFromLine(std::wstring_view line);
std::wstring RomFromLine(std::wstring_view line);

}  // namespace orvane
