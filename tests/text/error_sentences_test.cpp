// The one-line sentences of refused and failed runs that quorin-cli and the Python module print.
#include <gtest/gtest.h>

#include "text/error_sentences.h"

namespace quorin {
namespace {

TEST(ErrorSentence, EveryErrorHasOneLine)
{
    for (int e = static_cast<int>(RunError::OddCount); e <= static_cast<int>(RunError::Cancelled); ++e) {
        const auto error = static_cast<RunError>(e);
        SCOPED_TRACE(std::string(errorName(error)));
        const std::string sentence = errorSentence(error);
        EXPECT_FALSE(sentence.empty());
        EXPECT_EQ(sentence.find_first_of("\r\n"), std::string::npos);
        // A failed computation names itself, so a script can tell the failures apart.
        if (!isInputError(error) && error != RunError::BadList) {
            EXPECT_EQ(sentence.rfind("the run failed (" + std::string(errorName(error)) + "): ", 0), 0u);
        }
    }
}

TEST(ErrorSentence, TooManyNamesTheLargestEvenCount)
{
    const struct {
        double limit;
        const char* sentence;
    } cases[] = {
        {711, "the number of points must be at most 710"}, // the window's limit
        {4000, "the number of points must be at most 4000"},
        {kEngineMaxPoints, "the number of points must be at most 20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(errorSentence(RunError::TooMany, c.limit), c.sentence);
    }
}

} // namespace
} // namespace quorin
