// The window's sentence for a field read by its leading number.
#include "text/field_reads.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(FieldReadSentence, OnlyForTextThatIsNotWhollyANumber)
{
    const struct Case {
        const char* caption;
        const char* text;
        const char* sentence;
    } cases[] = {
        // A comma ends the number, as does any letter; an empty field is 0.
        {"De", "1,5", "De: \"1,5\" was read as 1."},
        {"De", "37244x", "De: \"37244x\" was read as 37244."},
        {"min", "", "min: \"\" was read as 0."},
        {"Mass", "amu", "Mass: \"amu\" was read as 0."},
        {"max", "1.8 A", "max: \"1.8 A\" was read as 1.8."},
        // Beyond the double range: what the run was given, not a made-up number.
        {"Points", "1e999", "Points: \"1e999\" was read as Inf."},
        // Whole numbers, in every form the fields take, say nothing.
        {"De", "38297", ""},
        {"min", " 0.45 ", ""},
        {"b", "1D3", ""},
        {"Re", "+.5", ""},
        {"Re", "5.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldReadSentence(c.caption, c.text), c.sentence);
    }
}

} // namespace
} // namespace quorin
