#pragma once
// The copies of lobby files the launcher started that still run: the matches in progress.
#include <windows.h>

#include <vector>

#include "app/wait_handles.h"
#include "lobby/batch_dispatch.h"
#include "runtime/clock.h"
#include "runtime/process_services.h"

namespace orvane {

class RunningCopies {
  public:
    explicit RunningCopies(Clock clock) : clock_(std::move(clock)) {}

    // A starter that starts through `start` and keeps what it started, from now on. It is
    // used while this object lives.
    [[nodiscard]] CopyStarter Through(CopyStarter start);

    // Keeps a started batch file from `startedAt` on; one without a process is not followed.
    void Add(StartedBatch batch, Milliseconds startedAt);

    // The interpreters still running, to wait on: one of them ends when its match does.
    void AddWaitHandles(WaitHandles& handles) const;

    // Forgets the copies whose match has ended: the interpreter has ended, and nothing it
    // started runs on in its job. True when one was forgotten.
    bool ForgetEnded();

    // When each copy still running was started, oldest first.
    [[nodiscard]] std::vector<Milliseconds> StartTimes() const;

  private:
    struct Copy {
        StartedBatch batch;
        Milliseconds startedAt = 0;
        bool interpreterEnded = false;  // its handle is signalled: waited on no more
    };

    Clock clock_;
    std::vector<Copy> copies_;
};

}  // namespace orvane
