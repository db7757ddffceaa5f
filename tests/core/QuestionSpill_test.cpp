// The compact backlog of a registry's worker: every question comes back whole, in order, across
// runs and past the point where the read part is dropped.
#include "QuestionSpill.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const TCheckResult> Evidence(std::string answer)
{
    auto result = std::make_shared<TCheckResult>();
    result->Answer = std::move(answer);
    return result;
}

TEST(QuestionSpill, GivesBackEveryQuestionWholeAndInOrder)
{
    const auto first = std::make_shared<TCommandRun>();
    const auto second = std::make_shared<TCommandRun>();
    auto* cache = reinterpret_cast<TWhoisCache*>(std::uintptr_t(0x1234));
    std::vector<TQuestion> questions;
    // Long enough texts to need more than one byte of length, and enough of them to be compacted.
    for (std::size_t i = 0; i < 20000; ++i)
        questions.push_back({i < 15000 ? first : second, i % 3 ? TQuestionKind::Ask : TQuestionKind::Cached,
                             "name" + std::to_string(i), i % 2 ? "xn--" + std::string(i % 300, 'a') : "",
                             i % 5 ? ".com" : ".co.uk", i % 7 ? "" : "typed " + std::to_string(i), i + 1,
                             i % 4 ? cache : nullptr,
                             // Now and then one a stage settled, with its evidence.
                             i % 11 ? nullptr : Evidence("seen " + std::to_string(i)),
                             // and one a stage handed on with what it saw.
                             i % 13 ? "" : "the DNS names no name servers"});
    TQuestionSpill spill;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        spill.Push(questions[i]);
        // Taken out now and then while more come, as a worker does.
        if (i % 3 == 2) {
            const TQuestion back = spill.Pop();
            const TQuestion& sent = questions[taken++];
            ASSERT_EQ(back.Name, sent.Name);
        }
    }
    EXPECT_EQ(spill.Count(), questions.size() - taken);
    while (!spill.Empty()) {
        const TQuestion back = spill.Pop();
        const TQuestion& sent = questions[taken++];
        ASSERT_EQ(back.Run, sent.Run) << taken;
        ASSERT_EQ(back.Kind, sent.Kind) << taken;
        ASSERT_EQ(back.Name, sent.Name) << taken;
        ASSERT_EQ(back.Asked, sent.Asked) << taken;
        ASSERT_EQ(back.Suffix, sent.Suffix) << taken;
        ASSERT_EQ(back.Text, sent.Text) << taken;
        ASSERT_EQ(back.Seen, sent.Seen) << taken;
        ASSERT_EQ(back.Line, sent.Line) << taken;
        ASSERT_EQ(back.Cache, sent.Cache) << taken;
        ASSERT_EQ(back.Settled, sent.Settled) << taken;
    }
    EXPECT_EQ(taken, questions.size());
}

} // namespace
