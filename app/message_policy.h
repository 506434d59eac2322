#pragma once
// When the messages about lobby files are shown. Boxes come one at a time, in the order
// their messages came, and nothing else waits for them. While a match the launcher started
// runs, a message waits for its end unless it is about a file that came with that match
// (host and join together): such a box comes at once, but not above the game; and a box that
// was open when the match started loses its topmost place until the match ends.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/player_messages.h"
#include "runtime/clock.h"
#include "runtime/dialogs.h"

namespace orvane {

// Files that arrive this close to a match's start belong to it.
inline constexpr Milliseconds kSameMatchMs = 10000;

// The lobby file a message is about.
struct AboutFile {
    std::wstring name;
    Milliseconds arrivedAt = 0;  // on the clock of SystemTime
};

// Hears the answer to a question on the window's thread.
using AnswerHandler = std::function<void(BoxAnswer answer)>;

// What waits for the end of a match, for the tray: how many messages, and the file of the
// latest (empty when it is about none). Nothing waits when the count is 0.
struct WaitingNotice {
    std::size_t count = 0;
    std::wstring latestFile;

    [[nodiscard]] bool operator==(const WaitingNotice&) const = default;
};

// What the policy does to the desktop; tests replace it.
struct MessagePolicySeams {
    std::function<void(const BoxRequest& request)> show;  // opens a box; none is open
    std::function<void(bool topmost)> setTopmost;         // moves the open box
    std::function<std::vector<Milliseconds>()> matches;   // when each running match started
    std::function<void(const WaitingNotice& notice)> notice;
};

class MessagePolicy {
  public:
    explicit MessagePolicy(MessagePolicySeams seams) : seams_(std::move(seams)) {}

    // Shows the message when its time has come, else keeps it for later.
    void Tell(PlayerMessage message, std::optional<AboutFile> about);
    // The same with Yes and No; the answer (BoxAnswer::None when the box was not answered
    // within `timeoutMs` of its showing) goes to `answer`.
    void Ask(PlayerMessage question, std::optional<AboutFile> about, AnswerHandler answer,
             unsigned timeoutMs);

    // The open box was closed so.
    void Closed(BoxAnswer answer);
    // A match started or ended: the open box and the waiting messages follow.
    void MatchesChanged();

    [[nodiscard]] bool BoxOpen() const { return open_.has_value(); }
    [[nodiscard]] std::size_t Waiting() const { return waiting_.size(); }

  private:
    struct Message {
        PlayerMessage message;
        std::optional<AboutFile> about;
        AnswerHandler answer;  // empty for a message that asks nothing
        unsigned timeoutMs = 0;
    };

    void Add(Message message);
    void ShowNext();
    void Notify();

    MessagePolicySeams seams_;
    std::deque<Message> waiting_;  // in the order they came
    std::optional<Message> open_;
    bool openTopmost_ = false;
    WaitingNotice notified_;
};

}  // namespace orvane
