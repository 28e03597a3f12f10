/*
 * Checks that parseObservations turns text into level or line records and refuses bad text with an
 * exact sentence. The first test reads fields back from both accepted shapes, four columns for a
 * level and six for a line. The second runs a table of refusals and compares the message the
 * parser leaves in its error argument.
 */
#include "text/observations_reader.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(ObservationsReader, LevelsAndLinesWithHeadersCommentsAndCommas)
{
    std::string error;
    const auto levels = parseObservations("v J E unc\n# assigned by hand\n0 0 1481.2 0.01\n3, 10, 10000.5, 0.1\n", error);
    ASSERT_TRUE(levels) << error;
    ASSERT_EQ(levels->size(), 2u);
    EXPECT_EQ((*levels)[1].upper.v, 3);
    EXPECT_EQ((*levels)[1].upper.J, 10);
    EXPECT_FALSE((*levels)[1].lower);
    EXPECT_EQ((*levels)[1].value, 10000.5);
    EXPECT_EQ((*levels)[1].uncertainty, 0.1);
    EXPECT_EQ((*levels)[1].line, 4);

    const auto lines = parseObservations("1 5 0 6 2865.1 0.002\r\n1\t7\t0\t6\t2906.2\t0.002\r\n", error);
    ASSERT_TRUE(lines) << error;
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[1].lower->v, 0);
    EXPECT_EQ((*lines)[1].lower->J, 6);
    EXPECT_EQ((*lines)[1].value, 2906.2);
}

TEST(ObservationsReader, RefusalsNameTheLine)
{
    struct Case {
        const char* text;
        const char* sentence;
    };
    // Words are tolerated as a heading only before the data. The lone 'end' after a level is
    // refused as not a number, although its one column would also be a wrong count.
    const Case cases[] = {
        {"0 0 1 0.1\n1 0 2\n", "line 2: 3 columns; a level takes 4 (v J E uncertainty), a line 6 (v' J' v'' J'' "
                               "wavenumber uncertainty)"},
        {"0 0 1 0.1\n1 5 0 6 2865.1 0.002\n",
         "line 2: 6 columns where the lines before have 4; a file holds levels or lines, not both"},
        {"0 0 1 0\n", "line 1: the uncertainty 0 must be above 0"},
        {"0 1.5 1 0.1\n", "line 1: J = 1.5 must be a whole number of 0 or more"},
        {"1 5 -1 6 2865.1 0.002\n", "line 1: v'' = -1 must be a whole number of 0 or more"},
        {"0 0 1 0.1 2 x\n", "line 1, column 6: 'x' is not a number"},
        {"0 0 1 0.1\nend\n", "line 2: 'end' is not a number"},
        {"# nothing\n", "no data: give one level per line (v J E uncertainty) or one line per line (v' J' v'' J'' "
                        "wavenumber uncertainty)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::string error;
        EXPECT_FALSE(parseObservations(k.text, error));
        EXPECT_EQ(error, k.sentence);
    }
}

} // namespace
} // namespace quorin
