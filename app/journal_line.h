#pragma once
// The line the launcher's journal keeps for a lobby file whose way ended in something the
// player saw or that ran.
#include <optional>
#include <string>
#include <string_view>

#include "app/player_messages.h"
#include "lobby/dispatch_outcome.h"
#include "runtime/local_time.h"

namespace orvane {

// The journal beside config.ini.
inline constexpr wchar_t kJournalFileName[] = L"launcher.log";

// The time (ISO 8601, with its offset), the file's name, the site the browser noted it came
// from or "unknown", and what became of it (launched in which emulator folder, refused and
// from where, told which message, held), separated by tabs. Whatever could break the line
// or turn its text around is written as "\uXXXX", so that one file is one line.
[[nodiscard]] std::wstring JournalLine(const LocalTime& time, const DispatchOutcome& outcome,
                                       const std::optional<PlayerMessage>& told);

// The text with control characters, line and paragraph separators and bidirectional
// controls written as "\uXXXX".
[[nodiscard]] std::wstring EscapedForJournal(std::wstring_view text);

// "2026-12-13T14:05:09+03:00".
[[nodiscard]] std::wstring Iso8601(const LocalTime& time);

}  // namespace orvane
