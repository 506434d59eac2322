#pragma once
// A text file that lines are added to, one write each, for the player to read and send:
// UTF-8 with a byte-order mark, CRLF line ends. Above its bound it becomes "<name>.1" (one old
// file kept) and a new one begins. Nothing it does is ever worth a word to the player.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

class Journal {
  public:
    static constexpr std::uint64_t kMostBytes = 256 * 1024;

    explicit Journal(std::wstring path) : path_(std::move(path)) {}

    // Adds the line (a line end is added). Opened for this one write, so that two programs
    // may add to one journal. A journal that cannot be written is left alone; one that
    // cannot be set aside at its bound is not written again by this object, rather than grow.
    void Add(std::wstring_view line);

  private:
    std::wstring path_;
    bool stopped_ = false;
};

}  // namespace orvane
