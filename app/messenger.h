#pragma once
// The launcher's messenger: what a lobby file's way has to tell or ask the player comes in
// boxes shown one at a time on a thread of their own, so that the window, the folder's watch
// and the lobby files never wait for the player. When each box comes is the policy's
// (message_policy.h). The box's thread touches nothing but its box: the answers are handed
// over on the window's thread, when the loop sees the box closed.
#include <functional>
#include <optional>
#include <vector>

#include "app/message_policy.h"
#include "app/player_messages.h"
#include "app/wait_handles.h"
#include "runtime/clock.h"
#include "runtime/dialogs.h"

namespace orvane {

// How long a question waits for its answer once shown.
inline constexpr unsigned kQuestionTimeoutMs = 60000;

class Messenger {
  public:
    // `matches` says when each match still running started; `notice` hears what waits for
    // the end of a match.
    Messenger(std::function<std::vector<Milliseconds>()> matches,
              std::function<void(const WaitingNotice& notice)> notice);
    // Closes the open box and waits for its thread to end; the messages still waiting are
    // dropped (the journal has them).
    ~Messenger() = default;
    // The box's thread refers to the object: it stays where it is.
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    void Tell(PlayerMessage message, std::optional<AboutFile> about);
    // A question with Yes and No: `answer` hears, on the window's thread, Yes, No, or None
    // when nobody answered within `timeoutMs` of its showing.
    void Ask(PlayerMessage question, std::optional<AboutFile> about, AnswerHandler answer,
             unsigned timeoutMs = kQuestionTimeoutMs);

    // The open box's end, to wait on (WaitFor::BoxClosed).
    void AddWaitHandles(WaitHandles& handles) const;
    // Its end was seen: the answer goes to whoever asked, and the next box may come.
    void BoxClosed();
    // A match started or ended.
    void MatchesChanged() { policy_.MatchesChanged(); }

  private:
    MessagePolicy policy_;
    std::optional<BoxOnItsThread> box_;  // the open box
};

}  // namespace orvane
