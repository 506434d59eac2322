#pragma once
// Stands in for a virus scanner, an indexer or a sync client: opens a fresh file for reading
// (others may read it too, nobody may write or delete it) the moment it can, holds it for a
// while, lets go for a moment, and again, over and over for a time.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "runtime/unique_handles.h"

namespace orvane::test {

class ScannerStandIn {
  public:
    // Starts at once; waits for the file to exist, then holds it `heldMs` and lets go `freeMs`
    // in turn, for `forMs` from its first hold.
    ScannerStandIn(std::wstring path, DWORD heldMs, DWORD freeMs, DWORD forMs)
        : thread_([this, path = std::move(path), heldMs, freeMs, forMs] {
              ULONGLONG firstHold = 0;
              while (!stop_ && (firstHold == 0 || ::GetTickCount64() - firstHold < forMs)) {
                  UniqueFile held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
                  if (!held) {
                      ::Sleep(0);
                      continue;
                  }
                  if (firstHold == 0)
                      firstHold = ::GetTickCount64();
                  ++holds_;
                  ::Sleep(heldMs);
                  held.reset();
                  ::Sleep(freeMs);
              }
          }) {}
    ~ScannerStandIn() {
        stop_ = true;
        Finish();
    }
    ScannerStandIn(const ScannerStandIn&) = delete;
    ScannerStandIn& operator=(const ScannerStandIn&) = delete;

    // Waits until it is done with the file.
    void Finish() {
        if (thread_.joinable())
            thread_.join();
    }
    [[nodiscard]] int Holds() const { return holds_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> holds_{0};
    std::thread thread_;
};

}  // namespace orvane::test
