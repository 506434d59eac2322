#include "lobby/role_tokens.h"

#include <cstddef>
#include <iterator>

namespace orvane {

std::wstring RoleTokenRuleLines() {
    std::wstring lines;
    for (std::size_t i = 0; i < std::size(kRoleTokens); ++i) {
        const RoleToken& row = kRoleTokens[i];
        const bool startsLine = i == 0 || kRoleTokens[i - 1].copy != row.copy;
        const bool endsLine =
            i + 1 == std::size(kRoleTokens) || kRoleTokens[i + 1].copy != row.copy;
        lines += startsLine ? L"\u2022 " : L" / ";
        lines += row.token;
        if (endsLine) {
            lines += L" \u2192 ";
            lines += DetailsOf(row.copy).folderName;
            lines += L'\n';
        }
    }
    return lines;
}

}  // namespace orvane
