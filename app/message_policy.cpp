#include "app/message_policy.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Whether the file came with one of the matches that started then: a message about it is
// part of that match, not a stray one.
bool CameWithAMatch(const std::optional<AboutFile>& about,
                    const std::vector<Milliseconds>& starts) {
    return about && std::any_of(starts.begin(), starts.end(), [&](Milliseconds start) {
               const Milliseconds arrived = about->arrivedAt;
               return (arrived > start ? arrived - start : start - arrived) <= kSameMatchMs;
           });
}

}  // namespace

void MessagePolicy::Tell(PlayerMessage message, std::optional<AboutFile> about) {
    Add({std::move(message), std::move(about), nullptr, 0});
}

void MessagePolicy::Ask(PlayerMessage question, std::optional<AboutFile> about,
                        AnswerHandler answer, unsigned timeoutMs) {
    Add({std::move(question), std::move(about), std::move(answer), timeoutMs});
}

void MessagePolicy::Closed(BoxAnswer answer) {
    if (!open_)
        return;
    Message closed = std::move(*open_);
    open_.reset();
    // The handler may tell or ask again: the state is whole by now.
    if (closed.answer)
        closed.answer(answer);
    ShowNext();
}

void MessagePolicy::MatchesChanged() {
    if (open_) {
        const bool topmost = seams_.matches().empty();
        if (topmost != openTopmost_) {
            openTopmost_ = topmost;
            seams_.setTopmost(topmost);
        }
    }
    ShowNext();
}

void MessagePolicy::Add(Message message) {
    waiting_.push_back(std::move(message));
    ShowNext();
}

void MessagePolicy::ShowNext() {
    if (!open_) {
        // With no match running, the oldest message; during a match, the oldest that came
        // with one, which goes ahead of those waiting for the end.
        const std::vector<Milliseconds> starts = seams_.matches();
        const auto next =
            starts.empty() ? waiting_.begin()
                           : std::find_if(waiting_.begin(), waiting_.end(), [&](const Message& m) {
                                 return CameWithAMatch(m.about, starts);
                             });
        if (next != waiting_.end()) {
            open_ = std::move(*next);
            waiting_.erase(next);
            openTopmost_ = starts.empty();
            const PlayerMessage& shown = open_->message;
            seams_.show({shown.title, shown.text, shown.icon,
                         open_->answer ? BoxButtons::YesNo : BoxButtons::Ok, openTopmost_,
                         open_->timeoutMs});
        }
    }
    Notify();
}

void MessagePolicy::Notify() {
    WaitingNotice notice;
    const std::vector<Milliseconds> starts = seams_.matches();
    if (!starts.empty()) {
        for (const Message& message : waiting_) {
            if (CameWithAMatch(message.about, starts))
                continue;
            ++notice.count;
            notice.latestFile = message.about ? message.about->name : std::wstring();
        }
    }
    if (notice == notified_)
        return;
    notified_ = notice;
    if (seams_.notice)
        seams_.notice(notice);
}

}  // namespace orvane
