// When the boxes about lobby files come, through seams for the boxes and the matches.
#include "app/message_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr Milliseconds kMatchStart = 600000;

PlayerMessage Message(const wchar_t* text) {
    return {L"Ошибка", text, kMessageError};
}

AboutFile File(const wchar_t* name, Milliseconds arrivedAt) {
    return {name, arrivedAt};
}

class MessagePolicyTest : public ::testing::Test {
  protected:
    // The texts of the boxes shown so far, in order, and how they were placed.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const BoxRequest& request : shown_)
            texts.push_back(request.text);
        return texts;
    }

    std::vector<BoxRequest> shown_;
    std::vector<bool> moved_;  // the open box taken out of (false) or back into the topmost
    std::vector<Milliseconds> matches_;
    std::vector<WaitingNotice> notices_;
    MessagePolicy policy_{{[this](const BoxRequest& request) { shown_.push_back(request); },
                           [this](bool topmost) { moved_.push_back(topmost); },
                           [this] { return matches_; },
                           [this](const WaitingNotice& notice) { notices_.push_back(notice); }}};
};

TEST_F(MessagePolicyTest, BoxesComeOneAtATimeInTheOrderTheirMessagesCame) {
    policy_.Tell(Message(L"первое"), File(L"host_a.bat", 1000));
    policy_.Tell(Message(L"второе"), std::nullopt);
    policy_.Tell(Message(L"третье"), File(L"join_a.bat", 3000));
    ASSERT_EQ(Texts(), std::vector<std::wstring>{L"первое"});
    EXPECT_EQ(shown_[0].title, L"Ошибка");
    EXPECT_EQ(shown_[0].icon, kMessageError);
    EXPECT_EQ(shown_[0].buttons, BoxButtons::Ok);
    EXPECT_TRUE(shown_[0].topmost);
    EXPECT_EQ(shown_[0].timeoutMs, 0u);
    EXPECT_EQ(policy_.Waiting(), 2u);

    policy_.Closed(BoxAnswer::Ok);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"первое", L"второе"}));
    policy_.Closed(BoxAnswer::Ok);
    policy_.Closed(BoxAnswer::Ok);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"первое", L"второе", L"третье"}));
    EXPECT_FALSE(policy_.BoxOpen());
    policy_.Closed(BoxAnswer::Ok);  // no box is open: nothing to do
    EXPECT_EQ(shown_.size(), 3u);
    // Nothing waited for a match: the tray heard nothing.
    EXPECT_TRUE(notices_.empty());
}

// Host and join arrive together: a message about one of them belongs to the match the other
// started, and is shown at once, below the game; any other waits for the match's end.
TEST_F(MessagePolicyTest, DuringAMatchOnlyAMessageAboutAFileThatCameWithItIsShown) {
    const struct {
        const char* name;
        std::optional<AboutFile> about;
        bool atOnce;
    } cases[] = {
        {"10 s before the start", File(L"join_a.bat", kMatchStart - kSameMatchMs), true},
        {"just before the start", File(L"join_a.bat", kMatchStart - 1), true},
        {"10 s after the start", File(L"join_a.bat", kMatchStart + kSameMatchMs), true},
        {"more than 10 s before", File(L"join_a.bat", kMatchStart - kSameMatchMs - 1), false},
        {"more than 10 s after", File(L"host_b.bat", kMatchStart + kSameMatchMs + 1), false},
        {"about no file", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BoxRequest> shown;
        std::vector<Milliseconds> matches{kMatchStart - 300000, kMatchStart};
        std::vector<WaitingNotice> notices;
        MessagePolicy policy({[&](const BoxRequest& request) { shown.push_back(request); },
                              [](bool) {}, [&] { return matches; },
                              [&](const WaitingNotice& notice) { notices.push_back(notice); }});
        policy.Tell(Message(L"сообщение"), c.about);
        if (c.atOnce) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].topmost);
            EXPECT_TRUE(notices.empty());
            continue;
        }
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(notices,
                  (std::vector<WaitingNotice>{{1, c.about ? c.about->name : std::wstring()}}));
        // One match ended, one still runs: it waits on.
        matches.erase(matches.begin());
        policy.MatchesChanged();
        EXPECT_TRUE(shown.empty());
        matches.clear();
        policy.MatchesChanged();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].topmost);
        EXPECT_EQ(notices.back(), WaitingNotice{});
    }
}

TEST_F(MessagePolicyTest, AMessageThatCameWithTheMatchGoesAheadOfTheOnesWaitingForItsEnd) {
    matches_ = {kMatchStart};
    policy_.Tell(Message(L"чужой файл"), File(L"host_old.bat", kMatchStart + 60000));
    policy_.Tell(Message(L"тот же матч"), File(L"join_a.bat", kMatchStart + 2000));
    policy_.Tell(Message(L"ещё чужой"), std::nullopt);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"тот же матч"});
    policy_.Closed(BoxAnswer::Ok);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"тот же матч"});

    matches_.clear();
    policy_.MatchesChanged();
    policy_.Closed(BoxAnswer::Ok);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"тот же матч", L"чужой файл", L"ещё чужой"}));
    EXPECT_TRUE(shown_[1].topmost);
    EXPECT_TRUE(shown_[2].topmost);
}

TEST_F(MessagePolicyTest, AnOpenBoxIsBelowTheGameWhileAMatchRuns) {
    policy_.Tell(Message(L"до матча"), File(L"host_a.bat", 1000));
    ASSERT_EQ(shown_.size(), 1u);
    ASSERT_TRUE(shown_[0].topmost);

    matches_ = {kMatchStart};
    policy_.MatchesChanged();
    EXPECT_EQ(moved_, std::vector<bool>{false});
    matches_.push_back(kMatchStart + 1000);  // another starts: it stays where it is
    policy_.MatchesChanged();
    matches_.erase(matches_.begin());  // one ends, one runs on
    policy_.MatchesChanged();
    EXPECT_EQ(moved_, std::vector<bool>{false});
    matches_.clear();
    policy_.MatchesChanged();
    EXPECT_EQ(moved_, (std::vector<bool>{false, true}));

    // A box shown below a match because its file came with it goes above once the match ends.
    policy_.Closed(BoxAnswer::Ok);
    matches_ = {kMatchStart};
    policy_.Tell(Message(L"тот же матч"), File(L"join_a.bat", kMatchStart));
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_FALSE(shown_[1].topmost);
    matches_.clear();
    policy_.MatchesChanged();
    EXPECT_EQ(moved_, (std::vector<bool>{false, true, true}));
}

TEST_F(MessagePolicyTest, TheTrayHearsHowManyWaitForTheMatchAndTheLatestOnesFile) {
    matches_ = {kMatchStart};
    policy_.Tell(Message(L"1"), File(L"host_b.bat", kMatchStart + 20000));
    policy_.Tell(Message(L"2"), std::nullopt);
    policy_.Tell(Message(L"3"), File(L"host_c.bat", kMatchStart + 40000));
    // Shown at once: it does not wait for the end.
    policy_.Tell(Message(L"4"), File(L"join_a.bat", kMatchStart + 1000));
    EXPECT_EQ(notices_,
              (std::vector<WaitingNotice>{{1, L"host_b.bat"}, {2, L""}, {3, L"host_c.bat"}}));
    matches_.clear();
    policy_.MatchesChanged();
    EXPECT_EQ(notices_.back(), WaitingNotice{});
    EXPECT_EQ(notices_.size(), 4u);
}

TEST_F(MessagePolicyTest, AQuestionsAnswerReachesItsAsker) {
    std::vector<std::pair<int, BoxAnswer>> heard;
    policy_.Ask(
        Message(L"вопрос 1"), File(L"host_a.bat", 1000),
        [&](BoxAnswer answer) {
            heard.emplace_back(1, answer);
            // An asker may tell at once what it made of the answer.
            policy_.Tell(Message(L"после ответа"), std::nullopt);
        },
        60000);
    policy_.Tell(Message(L"сообщение"), std::nullopt);
    policy_.Ask(
        Message(L"вопрос 2"), std::nullopt,
        [&](BoxAnswer answer) { heard.emplace_back(2, answer); }, 500);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(shown_[0].timeoutMs, 60000u);

    policy_.Closed(BoxAnswer::No);
    policy_.Closed(BoxAnswer::Ok);
    ASSERT_EQ(shown_.size(), 3u);
    EXPECT_EQ(shown_[2].buttons, BoxButtons::YesNo);
    EXPECT_EQ(shown_[2].timeoutMs, 500u);
    policy_.Closed(BoxAnswer::None);
    EXPECT_EQ(heard,
              (std::vector<std::pair<int, BoxAnswer>>{{1, BoxAnswer::No}, {2, BoxAnswer::None}}));
    EXPECT_EQ(Texts(),
              (std::vector<std::wstring>{L"вопрос 1", L"сообщение", L"вопрос 2", L"после ответа"}));
}

}  // namespace
}  // namespace orvane
