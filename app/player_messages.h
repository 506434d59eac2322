#pragma once
// Every box the launcher shows: what the player reads for each outcome, in one place.
#include <optional>
#include <string>
#include <string_view>

#include "lobby/dispatch_outcome.h"
#include "settings/emulator_copies.h"
#include "settings/folder_actions.h"

namespace orvane {

struct PlayerMessage {
    std::wstring title;
    std::wstring text;
    unsigned icon = 0;  // kMessageError or kMessageInformation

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

[[nodiscard]] PlayerMessage SettingsUnreadableMessage();
[[nodiscard]] PlayerMessage NoDownloadsFolderMessage();
[[nodiscard]] PlayerMessage NoWindowMessage();

// Shows the box and returns when the player has closed it.
void Tell(const PlayerMessage& message);

}  // namespace orvane
