#include "app/running_copies.h"

#include <algorithm>
#include <utility>

namespace orvane {

CopyStarter RunningCopies::Through(CopyStarter start) {
    return [this, start = std::move(start)](std::wstring_view copyPath,
                                            std::wstring_view emulatorFolder) {
        StartedBatch batch = start(copyPath, emulatorFolder);
        const bool started = batch.started;
        Add(std::move(batch), clock_());
        // The process is followed here; the caller learns only that it started.
        return StartedBatch{started, {}, {}};
    };
}

void RunningCopies::Add(StartedBatch batch, Milliseconds startedAt) {
    if (batch.started && batch.process)
        copies_.push_back({std::move(batch), startedAt, false});
}

void RunningCopies::AddWaitHandles(WaitHandles& handles) const {
    for (const Copy& copy : copies_) {
        if (!copy.interpreterEnded)
            handles.Add(copy.batch.process.get(), WaitFor::CopyEnded);
    }
}

bool RunningCopies::ForgetEnded() {
    for (Copy& copy : copies_) {
        if (!copy.interpreterEnded)
            copy.interpreterEnded =
                ::WaitForSingleObject(copy.batch.process.get(), 0) != WAIT_TIMEOUT;
    }
    // A match the batch file left running when its interpreter ended runs in its job; it is
    // looked at again whenever the loop wakes (at least every scan tick).
    return std::erase_if(copies_, [](const Copy& copy) {
               return copy.interpreterEnded && !JobHasProcesses(copy.batch.job.get());
           }) > 0;
}

std::vector<Milliseconds> RunningCopies::StartTimes() const {
    std::vector<Milliseconds> starts;
    starts.reserve(copies_.size());
    for (const Copy& copy : copies_)
        starts.push_back(copy.startedAt);
    return starts;
}

}  // namespace orvane
