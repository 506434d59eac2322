#pragma once
// The lobby's role tokens: a batch file whose name holds one of them (any letter case) is
// meant for that token's emulator copy.
#include <string>
#include <string_view>

#include "settings/emulator_copies.h"

namespace orvane {

struct RoleToken {
    std::wstring_view token;  // lower case
    EmulatorCopy copy;
};

// Tried in this order, so a name holding tokens of both copies goes to the first copy
// listed. The tokens of one copy stay together: the rule lines show them as one line.
inline constexpr RoleToken kRoleTokens[] = {
    {L"host", EmulatorCopy::P1},
    {L"lurker_1", EmulatorCopy::P1},
    {L"join", EmulatorCopy::P2},
    {L"lurker_2", EmulatorCopy::P2},
};

// The rules as the user reads them, one line per emulator copy:
// "• host / lurker_1 → mednafen_p1\n• join / lurker_2 → mednafen_p2\n".
[[nodiscard]] std::wstring RoleTokenRuleLines();

}  // namespace orvane
