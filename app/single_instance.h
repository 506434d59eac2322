#pragma once
// One launcher per program file. Started twice from the same place (the Startup folder and
// a double-click), two launchers would race for every file and report failures that are
// none; so a second start hands over to the running launcher and ends. Launchers started
// from different folders run side by side.
#include <optional>
#include <string>
#include <string_view>

#include "app/shell_state.h"
#include "app/ui_toolkit.h"
#include "runtime/unique_handles.h"

namespace orvane {

// The name of the object that marks the running launcher of a program file, from the file's
// full long path, letter case aside: a hash, as object names allow no "\" and are limited in
// length.
[[nodiscard]] std::wstring InstanceObjectName(std::wstring_view fullLongPath);

// This launcher's hold on its program file, kept for the whole run. The system lets go of
// it when the process ends, however it ends, so a crashed launcher blocks no later start.
class InstanceClaim {
  public:
    explicit InstanceClaim(UniqueKernelHandle object) : object_(std::move(object)) {}

  private:
    UniqueKernelHandle object_;  // empty when the object could not be made
};

// Claims the program file for this run. When another launcher of the same file runs, that
// one is asked to come forward (its open box or folder dialog, else its window) and
// nothing is returned: this start then ends.
[[nodiscard]] std::optional<InstanceClaim> ClaimProgramFile(std::wstring_view programFile);

// What the running launcher does when another start asks for it: its window comes back as a
// tray press brings it (the shell state follows), restored when minimised, in front.
void ComeForward(ShellState& shell, Window& window);

}  // namespace orvane
