#include "engine/isotopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace quorin {
namespace {

double massOf(const char* name)
{
    const IsotopeLookup found = lookupIsotope(name);
    EXPECT_NE(found.isotope, nullptr) << name;
    return found.isotope ? found.isotope->mass : NAN;
}

// Reduced masses worked by hand (bc, 20 digits) from the tabulated atomic masses
// H-1 1.00782503223, H-2 2.01410177812, Cl-35 34.968852682, I-127 126.9044719.
TEST(Isotopes, ReducedMassesOfDiatomics)
{
    const struct {
        const char* a;
        const char* b;
        double mu;
    } cases[] = {
        {"H-1", "Cl-35", 0.97959253940068985595},
        {"D", "Cl-35", 1.90441324642087562758},
        {"I-127", "I-127", 63.45223595},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "," + c.b);
        EXPECT_NEAR(reducedMass(massOf(c.a), massOf(c.b)), c.mu, 1e-13 * c.mu);
    }
}

// Every spelling of one isotope finds the same entry; a bare symbol is the most abundant one.
TEST(Isotopes, NamesOfOneIsotope)
{
    const struct {
        const char* name;
        const char* same;
    } cases[] = {
        {"Cl-35", "Cl"}, {"cl35", "Cl-35"}, {"35Cl", "Cl-35"}, {" CL-35 ", "Cl-35"}, {"D", "H-2"},
        {"T", "H-3"},    {"H", "H-1"},      {"U", "U-238"},    {"Tc", "Tc-98"},     {"C", "C-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IsotopeLookup a = lookupIsotope(c.name), b = lookupIsotope(c.same);
        ASSERT_NE(a.isotope, nullptr);
        EXPECT_EQ(a.isotope, b.isotope);
        EXPECT_EQ(lookupIsotope(isotopeName(*a.isotope)).isotope, a.isotope);
    }
    EXPECT_EQ(lookupIsotope("C").isotope->mass, 12.0);
}

// The table is ordered by Z and A with one entry per isotope, every element H..U has exactly
// one most abundant isotope, and each mass lies within 0.1 amu of its mass number (the mass
// excess of every nuclide up to U is below 0.1 amu in size): a misplaced digit shows.
TEST(Isotopes, TableIsComplete)
{
    const auto table = isotopeTable();
    std::set<int> elements;
    int mostAbundant = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Isotope& i = table[k];
        SCOPED_TRACE(isotopeName(i));
        if (k > 0) {
            const Isotope& prev = table[k - 1];
            EXPECT_TRUE(i.z > prev.z || (i.z == prev.z && i.a > prev.a));
            if (i.z == prev.z) {
                EXPECT_EQ(i.symbol, prev.symbol);
            }
        }
        EXPECT_LT(std::fabs(i.mass - i.a), 0.1);
        elements.insert(i.z);
        mostAbundant += i.mostAbundant ? 1 : 0;
    }
    EXPECT_EQ(elements.size(), 92u);
    EXPECT_EQ(*elements.begin(), 1);
    EXPECT_EQ(*elements.rbegin(), 92);
    EXPECT_EQ(mostAbundant, 92);
}

// Unknown names say what is wrong and offer the nearest valid names, best first.
TEST(Isotopes, UnknownNamesOfferTheNearest)
{
    const struct {
        const char* name;
        IsotopeProblem problem;
        std::vector<std::string> nearestStart;
    } cases[] = {
        {"", IsotopeProblem::Empty, {}},
        {"Cl-", IsotopeProblem::Malformed, {}},
        {"Cl-3.5", IsotopeProblem::Malformed, {}},
        {"-35", IsotopeProblem::Malformed, {}},
        {"Cl-1234", IsotopeProblem::Malformed, {}},
        {"Cl-34", IsotopeProblem::UnknownMass, {"Cl-35", "Cl-36", "Cl-37"}},
        {"Sn-113", IsotopeProblem::UnknownMass, {"Sn-112", "Sn-114"}},
        {"Cm-35", IsotopeProblem::UnknownElement, {"Cl-35"}},   // only chlorine has a 35 at one letter off
        {"chlorin-37", IsotopeProblem::UnknownElement, {"Cl-37"}}, // by the element's name
        {"D-2", IsotopeProblem::UnknownElement, {"H-2"}},
        {"Xx", IsotopeProblem::UnknownElement, {"Xe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IsotopeLookup found = lookupIsotope(c.name);
        EXPECT_EQ(found.isotope, nullptr);
        EXPECT_EQ(found.problem, c.problem);
        ASSERT_GE(found.nearest.size(), c.nearestStart.size());
        EXPECT_LE(found.nearest.size(), 6u);
        for (std::size_t k = 0; k < c.nearestStart.size(); ++k)
            EXPECT_EQ(found.nearest[k], c.nearestStart[k]);
    }
}

} // namespace
} // namespace quorin
