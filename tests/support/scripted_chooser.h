#pragma once
// A folder chooser that answers from a script instead of showing the folder dialog, and
// records what it was asked.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dialogs.h"

namespace orvane::test {

class ScriptedChooser {
  public:
    struct Request {
        std::wstring prompt;
        std::wstring initialFolder;
        bool operator==(const Request&) const = default;
    };

    // The answers in turn ("" is a cancelled dialog); once they run out, every request is
    // cancelled.
    explicit ScriptedChooser(std::vector<std::wstring> answers = {})
        : answers_(std::move(answers)) {}

    // The chooser to hand in; it refers to this object, which must outlive it.
    FolderChooser Chooser() {
        return [this](std::wstring_view prompt, std::wstring_view initialFolder) {
            requests_.push_back({std::wstring(prompt), std::wstring(initialFolder)});
            const std::size_t turn = requests_.size() - 1;
            return turn < answers_.size() ? answers_[turn] : std::wstring();
        };
    }

    const std::vector<Request>& Requests() const { return requests_; }
    std::vector<std::wstring> Prompts() const {
        std::vector<std::wstring> prompts;
        for (const Request& request : requests_)
            prompts.push_back(request.prompt);
        return prompts;
    }

  private:
    std::vector<std::wstring> answers_;
    std::vector<Request> requests_;
};

}  // namespace orvane::test
