#include "text/diatomic_text.h"

#include <gtest/gtest.h>

#include "text/number_text.h"

namespace quorin {
namespace {

// A mass is a number or two atoms; every refusal is one sentence naming what was wrong and,
// for a misspelt isotope, the nearest valid names.
TEST(DiatomicText, MassFromText)
{
    const double hcl = 0.97959253940068985595; // 1.00782503223 34.968852682 / 35.97667771423, by hand
    const struct {
        const char* text;
        std::optional<double> mass;
        const char* error;
    } cases[] = {
        {"0.979593", 0.979593, ""},
        {"1E0", 1.0, ""},
        {"H-1,Cl-35", hcl, ""},
        {" H-1 , cl35 ", hcl, ""},
        {"I-127,I-127", 63.45223595, ""},
        {"Cl-35", std::nullopt,
         "a reduced mass needs two atoms: write them with a comma between, such as Cl-35,Cl-35, or give the mass in amu"},
        {"H-1,Cl-34", std::nullopt, "Cl has no isotope \"Cl-34\" in the table (nearest: Cl-35, Cl-36, Cl-37)"},
        {"Xx-1,H-1", std::nullopt, "unknown element \"Xx\" in \"Xx-1\" (nearest: Xe)"},
        {"H-1,", std::nullopt, "an atom is missing: give an element symbol with a mass number, such as Cl-35"},
        {"H-1,Cl-35,Na", std::nullopt, "a reduced mass takes two atoms, not more: \"H-1,Cl-35,Na\""},
        {"1,5", std::nullopt, "not an isotope: \"1\" (write an element symbol, a hyphen and a mass number, such as Cl-35, or D, T)"},
        {"", std::nullopt, "the mass is empty: give a number (amu) or two atoms such as H-1,Cl-35"},
        {"abc", std::nullopt, "not a number (amu) nor two atoms such as H-1,Cl-35: \"abc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const MassText m = massFromText(c.text);
        ASSERT_EQ(m.mass.has_value(), c.mass.has_value()) << m.error;
        if (c.mass) {
            EXPECT_NEAR(*m.mass, *c.mass, 1e-13 * *c.mass);
        }
        EXPECT_EQ(m.error, c.error);
    }
}

// The copied table: headings, one line per level, a blank line and the fit, tab-separated
// with CR LF; a D_v that is not defined shows "-". The texts read back as the numbers.
TEST(DiatomicText, TableText)
{
    RotationalConstants c;
    c.levels = {{1579.56782, 10.446548114, 10.446548114 * kMHzPerWavenumber, 4.6829931e-4, true},
                {4648.65882, 10.152312934, 10.152312934 * kMHzPerWavenumber, std::nullopt, true}};
    c.fit = RotationalFit{2, LevelRange{0, 1}, false, 10.5934656, 0.2942352, std::nullopt};
    EXPECT_EQ(rotationTableText(c), "v\tE(v)\tB_v (cm-1)\tB_v (MHz)\tD_v (cm-1)\t\r\n"
                                    "0\t1579.6\t10.4465481\t313179.634\t4.682993E-04\t\r\n"
                                    "1\t4648.7\t10.1523129\t304358.685\t-\t\r\n"
                                    "\r\n"
                                    "Be\t10.5934656\tcm-1\t\r\n"
                                    "alpha_e\t0.2942352\tcm-1\t\r\n"
                                    "Fitted to v = 0..1: the lowest levels that one line B_v = Be - alpha_e "
                                    "(v + 1/2) describes (each within 1 % of alpha_e of it).\r\n");
    c.fit->chosen = true;
    EXPECT_TRUE(rotationTableText(c).ends_with("\r\nFitted to v = 0..1, as chosen.\r\n"));
    EXPECT_EQ(exactNumberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(*strictNumber(exactNumberText(0.97959253940068985595)), 0.97959253940068985595);
}

} // namespace
} // namespace quorin
