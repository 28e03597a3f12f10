/*
 * Checks the reader of JSON text that holds a diatomic molecule's spectroscopic constants, both
 * for what an accepted text yields and for how a refused one is explained. parseConstantsFile
 * returns a value that tests as true on success; otherwise it leaves a sentence in the error
 * string passed to it. The first test sends the same molecule through the "dunham" and "terms"
 * forms and expects identical polynomials. The second feeds faulty texts and compares each
 * sentence word for word.
 */
#include "text/constants_file.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(ConstantsFile, DunhamAndTermConstantsGiveTheSamePolynomials)
{
    std::string error;
    const auto dunham = parseConstantsFile(
        R"({"mass": 6.856, "Te": 5, "dunham": {"Y00": 0.1, "Y10": 2169.8, "Y20": -13.29, "Y30": 0.0105,
            "Y01": 1.9313, "Y11": -0.0175, "Y21": 5e-7, "Y02": -6.1e-6}})",
        error);
    ASSERT_TRUE(dunham) << error;
    // The signs differ from the dunham text: wexe 13.29 must come out as -13.29 and alphae 0.0175
    // as -0.0175, while weye and gammae keep their sign.
    const auto terms = parseConstantsFile(
        R"({"mass": 6.856, "Te": 5, "terms": {"we": 2169.8, "wexe": 13.29, "weye": 0.0105, "Be": 1.9313,
            "alphae": 0.0175, "gammae": 5e-7}})",
        error);
    ASSERT_TRUE(terms) << error;
    for (const RkrConstants* c : {&*dunham, &*terms}) {
        EXPECT_EQ(c->mass, 6.856);
        EXPECT_EQ(c->Te, 5);
        // The index is the power of the polynomial. G[0] is 0 even for the dunham text, whose Y00
        // is 0.1, and its Y02 reaches neither G nor B.
        EXPECT_EQ(c->G, (std::vector<double>{0, 2169.8, -13.29, 0.0105}));
        EXPECT_EQ(c->B, (std::vector<double>{1.9313, -0.0175, 5e-7}));
        EXPECT_FALSE(c->vmax);
    }
}

TEST(ConstantsFile, RefusalsNameTheKey)
{
    struct Case {
        const char* text;
        const char* sentence;
    };
    // The "Y1" text also lacks Y10 and Y01, so its sentence fixes an order: unknown keys are
    // reported before missing ones.
    const Case cases[] = {
        {R"({"terms": {"we": 1, "Be": 1}})", "\"mass\" is missing: the reduced mass in amu"},
        {R"({"mass": 0, "terms": {"we": 1, "Be": 1}})", "\"mass\" must be above 0 (amu)"},
        {R"({"mass": 1, "mas": 2, "terms": {"we": 1, "Be": 1}})", "unknown key \"mas\"; did you mean \"mass\"?"},
        {R"({"mass": 1, "terms": {"we": 1, "alpha": 2, "Be": 1}})",
         "\"terms\": unknown key \"alpha\"; did you mean \"alphae\"?"},
        {R"({"mass": 1, "terms": {"we": "2000", "Be": 1}})", "\"terms\": \"we\" must be a number"},
        {R"({"mass": 1, "terms": {"wexe": 2, "Be": 1}})", "\"terms\": \"we\" is missing (the vibrational constant)"},
        {R"({"mass": 1, "dunham": {"Y10": 2000}})", "\"dunham\": Y01 is missing (the rotational constant)"},
        {R"({"mass": 1, "dunham": {"Y1": 2000}})",
         "\"dunham\": unknown key \"Y1\"; the keys are Ykl with k and l single digits (Y10, Y20, Y01, Y11, ...)"},
        {R"({"mass": 1})", "\"dunham\" or \"terms\" is missing: the constants of G(v) and B(v)"},
        {R"({"mass": 1, "vmax": -1, "terms": {"we": 1, "Be": 1}})", "\"vmax\" must be 0 or more"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::string error;
        EXPECT_FALSE(parseConstantsFile(k.text, error));
        EXPECT_EQ(error, k.sentence);
    }
}

} // namespace
} // namespace quorin
