// The one-line sentences of refused and failed runs that quorin-cli and the Python module print.
#include <gtest/gtest.h>

#include "text/error_sentences.h"

namespace quorin {
namespace {

TEST(ErrorSentence, EveryErrorHasOneLine)
{
    // The loop steps through the enum as integers, so it relies on consecutive values from
    // OddCount to NotEnoughMemory. An error placed outside those two ends is not visited.
    for (int e = static_cast<int>(RunError::OddCount); e <= static_cast<int>(RunError::NotEnoughMemory); ++e) {
        const auto error = static_cast<RunError>(e);
        SCOPED_TRACE(std::string(errorName(error)));
        const std::string sentence = errorSentence(error);
        EXPECT_FALSE(sentence.empty());
        EXPECT_EQ(sentence.find_first_of("\r\n"), std::string::npos);
        // A failed computation names itself, so a script can tell the failures apart.
        if (!isInputError(error) && error != RunError::BadList) {
            // rfind with start position 0 can match only at the beginning, so this is a test for
            // the prefix.
            EXPECT_EQ(sentence.rfind("the run failed (" + std::string(errorName(error)) + "): ", 0), 0u);
        }
    }
}

TEST(ErrorSentence, TooManyNamesTheLargestEvenCount)
{
    // An odd limit gives the even number below it: 711 becomes 710, while 4000 is even already and
    // stays.
    const struct {
        double limit;
        const char* sentence;
    } cases[] = {
        {711, "the number of points must be at most 710"}, // the window's limit
        {4000, "the number of points must be at most 4000"},
        {kEngineMaxPoints, "the number of points must be at most 100000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(errorSentence(RunError::TooMany, c.limit), c.sentence);
    }
}

TEST(ErrorSentence, MemoryRefusalNamesTheNeedAndWhatThereIs)
{
    // A plan lists the solver, the points, the levels and the bytes needed. Sizes use decimal
    // units: 2.3e9 bytes reads 2.3 GB, 9.9e8 reads 990 MB, and 1500 rounds to 2 kB. One level
    // takes the singular.
    const struct {
        RunPlan plan;
        double available;
        const char* sentence;
    } cases[] = {
        {{SolverChoice::Dense, 100000, 100000, 8e10}, 15.24e9,
         "the dense solver needs 80.0 GB for 100000 points (the N x N matrix and its transformations, about 12 N^2 "
         "bytes) and 15.2 GB of memory is available"},
        {{SolverChoice::Iterative, 50000000, 25, 2.3e9}, 512e6,
         "the iterative solver needs 2.3 GB for 25 levels of 50000000 points and 512 MB of memory is available"},
        {{SolverChoice::Iterative, 20000000, 1, 9.9e8}, 1500,
         "the iterative solver needs 990 MB for 1 level of 20000000 points and 2 kB of memory is available"},
    };
    // The dense sentence names only the points; the iterative one names the levels too, since its
    // plan can ask for fewer levels than points.
    for (const auto& c : cases)
        EXPECT_EQ(memorySentence(c.plan, c.available), c.sentence);
}

} // namespace
} // namespace quorin
