// The words for a run's warnings, the hint's ends and the check's verdicts.
#include "text/problem_warnings_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/level_check_text.h"

namespace quorin {
namespace {

// Pairs each warning with its full sentence, so wording, plurals and number formatting are all
// pinned by exact comparison.
TEST(ProblemWarningText, OneLineEach)
{
    // The first two numbers of UnboundLevelsWarning bound the range, the third counts the unbound
    // levels in it and the fourth those listed. From 12 to 49 there are 38 levels and 38 are
    // unbound, so the sentence names the whole range; from 3 to 9 there are seven but only 2 are
    // unbound, so it begins "2 of the levels". In BeyondDataWarning a distance of 0 drops its side
    // from the sentence.
    const struct Case {
        ProblemWarning warning;
        std::string text;
    } cases[] = {
        {UnboundLevelsWarning{12, 49, 38, 50},
         "Levels v = 12 to 49 of the 50 listed are not bound on this grid: they lie at or above the potential at an end "
         "of the grid."},
        {UnboundLevelsWarning{5, 5, 1, 6},
         "Level v = 5 of the 6 listed is not bound on this grid: it lies at or above the potential at an end of the grid."},
        {UnboundLevelsWarning{3, 9, 2, 10},
         "2 of the levels v = 3 to 9 of the 10 listed are not bound on this grid: they lie at or above the potential at an "
         "end of the grid."},
        {MinimumAtEndWarning{GridEnd::First, 0.9, false},
         "The lowest grid value of V lies at the end of the grid at 0.9 \xC3\x85: the minimum may lie beyond it; widen the "
         "range."},
        // A number of 309 digits buried the sentence: at most 6 significant digits.
        {MinimumAtEndWarning{GridEnd::First, -1.5e300, false},
         "The lowest grid value of V lies at the end of the grid at -1.5e+300 \xC3\x85: the minimum may lie beyond it; "
         "widen the range."},
        {BeyondDataWarning{0, 1e20, 0.8, 123456789012345678.0},
         "The grid runs 1e+20 \xC3\x85 above the tabulated points (0.8 to 1.23457e+17 \xC3\x85): V there is extrapolated "
         "by the spline."},
        {MinimumAtEndWarning{GridEnd::Last, 2.78, true, 2.78},
         "The lowest grid value of V lies at the end of the grid at 2.78 \xC3\x85, where the tabulated points end: the "
         "minimum may lie beyond the data."},
        // The grid reaches past the data: the end is extrapolated, not where the points end.
        {MinimumAtEndWarning{GridEnd::First, 0.5, true, 0.8},
         "The lowest grid value of V lies at the end of the grid at 0.5 \xC3\x85, beyond the tabulated points (they end "
         "at 0.8 \xC3\x85), where V is extrapolated: the minimum may lie beyond the data."},
        {BeyondDataWarning{0.3, 1.22, 0.8, 2.78},
         "The grid runs 0.3 \xC3\x85 below and 1.22 \xC3\x85 above the tabulated points (0.8 to 2.78 \xC3\x85): V there is "
         "extrapolated by the spline."},
        {BeyondDataWarning{0, 0.5, 0.8, 2.78},
         "The grid runs 0.5 \xC3\x85 above the tabulated points (0.8 to 2.78 \xC3\x85): V there is extrapolated by the "
         "spline."},
        {NotWholePeriodWarning{6.389680, 6.178739},
         "The grid of the cosine series repeats after 6.38968 rad, not a whole number of periods 2 pi: xmax = 6.178739 "
         "makes it one period."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(problemWarningText(c.warning), c.text);
}

// The hint names a level as feeling an end only when the estimate is sure; otherwise it leaves
// it to the check. A point list whose minimum is at the end of its data is not told to widen.
TEST(LevelSentence, EndsAndDataEnds)
{
    LevelHints h;
    h.xFirst = 0.45;
    h.xLast = 1.3;
    // A level's position in this vector is its v, in the sentence and in the tooltip's second
    // argument alike.
    h.levels.resize(4);
    // The last field says whether the estimate is sure. False gives "comes close to" and defers to
    // the level check; true, as in the next two entries, gives "feel".
    h.levels[0] = LevelHint{LevelClass::TouchesEdge, GridEnd::First, 0, 6.3, false};
    h.levels[1] = LevelHint{LevelClass::TouchesEdge, GridEnd::Both, 0, 31, true};
    // The numbers 31 and 270 differ, yet both levels share class, ends and sureness, so the
    // sentence joins them as "v = 1 to 2".
    h.levels[2] = LevelHint{LevelClass::TouchesEdge, GridEnd::Both, 0, 270, true};
    // A level that is not bound is stated outright even with the last field false.
    h.levels[3] = LevelHint{LevelClass::NotBound, GridEnd::Both, 0, 0, false};
    EXPECT_EQ(levelSentence(h),
              "Level v = 0 comes close to the left end of the grid (0.45 \xC3\x85), and only the level check can tell whether "
              "that moves it; v = 1 to 2 feel both ends of the grid (0.45 \xC3\x85 and 1.3 \xC3\x85); v = 3 lies above the "
              "potential at both ends of the grid (0.45 \xC3\x85 and 1.3 \xC3\x85) and is not bound on this grid.");
    // The tooltip speaks of one level, so v = 1 stands alone here although the sentence groups it
    // with v = 2.
    EXPECT_EQ(levelTooltip(h, 1), "Feels both ends of the grid (0.45 \xC3\x85 and 1.3 \xC3\x85): a wider range moves it by "
                                  "0.05 cm-1 or more. Check Levels tells by how much.");
    EXPECT_EQ(levelTooltip(h, 0), "Close to the left end of the grid (0.45 \xC3\x85): only the level check can tell whether a "
                                  "wider range moves it by 0.05 cm-1 or more.");

    // With no levels in the hints, the sentence is about the minimum alone.
    LevelHints list;
    list.minimumAtEdge = true;
    list.minimumAtDataEnd = true;
    EXPECT_EQ(levelSentence(list), "The minimum lies at the edge of the range, where the points end: the data reach no further.");
}

TEST(VerdictSentence, GroupsAndTooltips)
{
    LevelVerdicts vs;
    vs.hints.xFirst = 0.1;
    vs.hints.xLast = 6.0;
    // A default LevelVerdict reads as converged, so the first two form the group v = 0 to 1. In
    // the third entry the true flag gives the "(range)" cause, and -0.1139 is the shift in cm-1
    // that its tooltip quotes.
    vs.levels = {LevelVerdict{}, LevelVerdict{},
                 LevelVerdict{Verdict::NotConverged, false, true, -0.1139, GridEnd::None},
                 LevelVerdict{Verdict::Unbound, false, false, 0, GridEnd::Last}};
    // This flag alone adds the closing sentence about x = 0; clearing it below removes that
    // sentence again.
    vs.clipped = true;
    EXPECT_EQ(verdictSentence(vs), "Level check: levels v = 0 to 1 are converged; v = 2 is not converged (range); v = 3 is "
                                   "not bound on this grid. The wider range stopped short of x = 0.");
    // A converged level has nothing to explain, so its tooltip is empty.
    EXPECT_EQ(verdictTooltip(vs, 0), "");
    EXPECT_EQ(verdictTooltip(vs, 2), "Not converged (range): the level check moves it by -0.1139 cm-1.");
    // The tooltip names the end and its position, taken from hints.xLast and printed as 6 rather
    // than 6.0; the sentence above leaves both out.
    EXPECT_EQ(verdictTooltip(vs, 3), "Not bound on this grid: the level lies above the potential at the right end of the "
                                     "grid (6 \xC3\x85).");

    // A first group of one level says "level", as the hints' sentence does.
    vs.levels.erase(vs.levels.begin());
    // Verdicts carry no level number of their own. Erasing the first one moves the rest down, so
    // the level that was v = 2 is reported as v = 1.
    vs.clipped = false;
    EXPECT_EQ(verdictSentence(vs), "Level check: level v = 0 is converged; v = 1 is not converged (range); v = 2 is not "
                                   "bound on this grid.");
    // Levels not bound at different ends are one group: the sentence does not name the end.
    vs.levels.push_back(LevelVerdict{Verdict::Unbound, false, false, 0, GridEnd::Both});
    EXPECT_EQ(verdictSentence(vs), "Level check: level v = 0 is converged; v = 1 is not converged (range); v = 2 to 3 are "
                                   "not bound on this grid.");
}

} // namespace
} // namespace quorin
