#pragma once
// The platform's reports of a folder's changes, steered by a test: passed on as they come,
// lost (as when the platform's buffer overflows, which a reader that takes quickly may never
// see), withheld altogether (as some virtual or cloud drives do), or scripted outright.
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/folder_change_reader.h"

namespace orvane::test {

// What the test steers, shared with the source that the watch owns.
struct ChangeSteering {
    bool deaf = false;  // the folder reports nothing at all
    int lose = 0;       // the next takes say the reports were lost
    // Taken ahead of the platform's own reports, one batch per take.
    std::deque<FolderChanges> scripted;
    // Every name passed on so far, in order: a test made a marker file and waits for it.
    std::vector<std::wstring> passedOn;
    int starts = 0;  // how often the watch started reading
};

class SteeredChanges final : public ChangeSource {
  public:
    explicit SteeredChanges(std::shared_ptr<ChangeSteering> steering)
        : steering_(std::move(steering)) {}

    bool Start(std::wstring_view folder) override {
        ++steering_->starts;
        return reader_.Start(folder);
    }
    void Stop() override { reader_.Stop(); }
    [[nodiscard]] bool Running() const override { return reader_.Running(); }
    [[nodiscard]] HANDLE Event() const override { return reader_.Event(); }
    [[nodiscard]] bool Pending() const override {
        return Running() && (steering_->lose > 0 || !steering_->scripted.empty() ||
                             (!steering_->deaf && reader_.Pending()));
    }
    [[nodiscard]] FolderChanges Take() override {
        if (steering_->lose > 0) {
            --steering_->lose;
            (void)reader_.Take();  // what was read so far is dropped with the loss
            return FolderChanges{true, {}};
        }
        if (!steering_->scripted.empty()) {
            FolderChanges changes = std::move(steering_->scripted.front());
            steering_->scripted.pop_front();
            return changes;
        }
        FolderChanges changes = reader_.Take();
        if (steering_->deaf)
            return {};
        for (const NameChange& change : changes.names)
            steering_->passedOn.push_back(change.name);
        return changes;
    }

  private:
    std::shared_ptr<ChangeSteering> steering_;
    FolderChangeReader reader_;
};

}  // namespace orvane::test
