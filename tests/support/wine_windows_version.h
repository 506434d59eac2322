#pragma once
// Wine set to tell programs of one file name that the system is Windows 10, as most players'
// systems are (a prefix made here says Windows 7).
#include <windows.h>

#include <optional>
#include <string>

namespace orvane::test {

// For its lifetime, Wine tells each program of that file name (a launcher installed under
// LauncherNameOfItsOwn()) that it runs on Windows 10: the value "Version" = "win10" under
// HKCU\Software\Wine\AppDefaults\<name>, which Wine reads when such a program starts (a
// program already running keeps what it was told). Every program of that name in the prefix
// sees it, whichever test started it. At the end the value is as it was. On Windows it touches
// nothing, and Applied() is false.
class WineReportsWindows10 {
  public:
    explicit WineReportsWindows10(std::wstring exeName);
    ~WineReportsWindows10();
    WineReportsWindows10(const WineReportsWindows10&) = delete;
    WineReportsWindows10& operator=(const WineReportsWindows10&) = delete;

    [[nodiscard]] bool Applied() const { return applied_; }

  private:
    std::wstring keyPath_;
    std::optional<std::wstring> oldVersion_;
    bool applied_ = false;
};

// Whether the program runs under Wine.
[[nodiscard]] bool UnderWine();

}  // namespace orvane::test
