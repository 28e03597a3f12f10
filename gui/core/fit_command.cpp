#include "gui/core/fit_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/level_fit.h"
#include "text/number_text.h"

namespace quorin {

namespace {

constexpr int kLevelCol = 1; // "E(v)"
constexpr int kCalcCol = 4;  // "Calc E(v)"
constexpr int kDiffCol = 5;  // "Diff"
constexpr int kRightAligned = 1;

} // namespace

std::optional<FitOutputs> levelFit(SolverState& s, const FitInputs& in, GridControl& grid1, Services& services)
{
    // Levels the table lists for the last completed run (a third of its points).
    const int listed = std::min(grid1.rows() - 1, s.completedN / 3);
    if (s.completedN <= 0 || listed < 1) {
        services.message(kFitErrorTitle, kFitNoLevelsText);
        return std::nullopt;
    }

    const double maxV = leadingNumber(in.maxN);
    if (maxV < 0) {
        services.message(kFitErrorTitle, kFitNegativeMaxText);
        return std::nullopt;
    }

    FitOutputs out;
    out.maxN = in.maxN;

    // Number of levels v = 0..nfit-1; a count past the table (or past 16 bits) is cut down.
    const std::optional<std::int16_t> asked = std::isnan(maxV) ? std::nullopt : roundToInt16(maxV + 1);
    std::int16_t nfit = 0;
    bool cut = false;
    if (asked && *asked <= listed) {
        nfit = *asked;
    } else {
        nfit = static_cast<std::int16_t>(listed);
        cut = true;
    }

    const FitTerms terms{in.x, in.y, in.z};

    // Read every level before anything changes, so a bad cell leaves all as it was.
    GridArray efit = s.efit;
    std::vector<double> levels;
    grid1.setCol(kLevelCol);
    for (int i = 1; i <= nfit; ++i) {
        grid1.setRow(i);
        const std::optional<double> level = strictNumber(grid1.text());
        if (!level) {
            services.message(kFitErrorTitle, fitBadLevelText(i - 1));
            return std::nullopt;
        }
        efit[static_cast<size_t>(i)] = *level;
        levels.push_back(*level);
    }

    const std::optional<LevelFit> fit = fitLevels(levels, terms);
    if (!fit) {
        services.message(kFitErrorTitle, kFitOverflowText);
        return std::nullopt;
    }
    const auto& a = fit->a;
    const double chisq = fit->chi2;

    if (cut) {
        services.message("", fitTooFewLevelsText(listed));
        out.maxN = numberText(listed - 1);
    }

    s.nfit = nfit;
    s.nfitterms = fit->terms;
    s.efit = efit;

    out.chi2 = format(chisq, "#.###");
    out.te = format(a[1], "#.###");
    out.omega = format(a[2], "#.#");
    out.x = in.x ? format(-a[3], "#.##") : std::string();
    out.y = in.y ? format(a[4], "#.###") : std::string();
    out.z = in.z ? format(a[5], "#.######") : std::string();

    grid1.setCellText(0, kCalcCol, "Calc E(v)");
    grid1.setCellText(0, kDiffCol, "Diff");
    grid1.setColAlignment(kCalcCol, kRightAligned);
    grid1.setColAlignment(kDiffCol, kRightAligned);

    for (int i = 1; i <= s.nfit; ++i) {
        grid1.setCellText(i, kCalcCol, format(fit->calc[static_cast<size_t>(i - 1)], "##.0"));
        grid1.setCellText(i, kDiffCol, format(fit->diff[static_cast<size_t>(i - 1)], "0.0"));
    }

    // Blank what an earlier fit with more levels left below the fitted rows.
    for (int r = s.nfit + 1; r <= grid1.rows() - 1; ++r) {
        grid1.setCellText(r, kCalcCol, "");
        grid1.setCellText(r, kDiffCol, "");
    }

    return out;
}

} // namespace quorin
