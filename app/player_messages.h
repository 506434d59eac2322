#pragma once
// Every box the launcher shows: what the player reads for each outcome, in one place.
#include <optional>
#include <string>
#include <string_view>

#include "lobby/dispatch_outcome.h"
#include "settings/emulator_copies.h"
#include "settings/folder_actions.h"

namespace orvane {

// MB_ICONWARNING: for a question whose "yes" may do harm.
inline constexpr unsigned kMessageWarning = 48;

// The buttons of a box: OK alone, or a question with Yes and No, No the default (so that
// Enter, or a key pressed by chance, does not answer yes).
enum class MessageButtons { Ok, YesNoDefaultNo };

struct PlayerMessage {
    std::wstring title;
    std::wstring text;
    unsigned icon = 0;  // kMessageError, kMessageInformation or kMessageWarning
    MessageButtons buttons = MessageButtons::Ok;

    [[nodiscard]] bool operator==(const PlayerMessage&) const = default;
};

// Nothing for a launch.
[[nodiscard]] std::optional<PlayerMessage> MessageFor(const DispatchOutcome& outcome);

// Which folder button was pressed: the downloads folder, or an emulator copy's.
enum class FolderButton { Downloads, P1, P2 };

// Nothing for a folder kept as it was; the confirmation shows the new folder.
[[nodiscard]] std::optional<PlayerMessage> MessageFor(FolderChange change, FolderButton button,
                                                      std::wstring_view newFolder);

// The Save button: the confirmation, or that config.ini could not be written.
[[nodiscard]] PlayerMessage SaveMessage(bool saved);

// The question for a lobby file whose note records no address (a private window, a page
// that made the file itself, a very long address): run it only if it came from the lobby just
// now. Yes starts it.
[[nodiscard]] PlayerMessage UnrecordedOriginQuestion(std::wstring_view fileName);

[[nodiscard]] PlayerMessage SettingsUnreadableMessage();
[[nodiscard]] PlayerMessage NoDownloadsFolderMessage();
[[nodiscard]] PlayerMessage NoWindowMessage();

// The flags of the message box that shows the message: its icon and its buttons.
[[nodiscard]] unsigned MessageBoxFlags(const PlayerMessage& message);

// Shows the box and returns when the player has closed it.
void Tell(const PlayerMessage& message);

}  // namespace orvane
