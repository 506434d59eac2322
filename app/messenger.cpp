#include "app/messenger.h"

#include <windows.h>

#include <utility>

namespace orvane {

Messenger::Messenger(std::function<std::vector<Milliseconds>()> matches,
                     std::function<void(const WaitingNotice& notice)> notice)
    : policy_({[this](const BoxRequest& request) { box_.emplace(request); },
               [this](bool topmost) {
                   if (box_)
                       box_->SetTopmost(topmost);
               },
               std::move(matches), std::move(notice)}) {}

void Messenger::Tell(PlayerMessage message, std::optional<AboutFile> about) {
    policy_.Tell(std::move(message), std::move(about));
}

void Messenger::Ask(PlayerMessage question, std::optional<AboutFile> about, AnswerHandler answer,
                    unsigned timeoutMs) {
    policy_.Ask(std::move(question), std::move(about), std::move(answer), timeoutMs);
}

void Messenger::AddWaitHandles(WaitHandles& handles) const {
    if (box_)
        handles.Add(box_->Ended(), WaitFor::BoxClosed);
}

void Messenger::BoxClosed() {
    if (!box_ || ::WaitForSingleObject(box_->Ended(), 0) != WAIT_OBJECT_0)
        return;
    const BoxAnswer answer = box_->Answer();
    box_.reset();
    policy_.Closed(answer);
}

}  // namespace orvane
