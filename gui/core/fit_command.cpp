#include "gui/core/fit_command.h"

#include <algorithm>
#include <array>
#include <variant>
#include <cmath>
#include <vector>

#include "engine/analysis_rules.h"
#include "engine/level_fit.h"
#include "text/analysis_texts.h"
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
    const FitTerms terms{in.x, in.y, in.z};
    if (!s.result) {
        services.message(kFitErrorTitle, kFitNoLevelsText);
        return std::nullopt;
    }
    // The levels the table lists for the last completed run (a third of its points), as far
    // as the table shows them.
    const auto request = fitRequest(*s.result, leadingNumber(in.maxN), terms, grid1.rows() - 1);
    if (const FitRefusal* refused = std::get_if<FitRefusal>(&request)) {
        services.message(kFitErrorTitle, fitRefusalText(*refused));
        return std::nullopt;
    }
    const FitRequest& asked = std::get<FitRequest>(request);
    const int listed = asked.listed;
    const int nfit = asked.levels;
    const bool cut = asked.cut;

    FitOutputs out;
    out.maxN = in.maxN;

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

    if (cut) {
        services.message("", fitTooFewLevelsText(listed));
        out.maxN = numberText(listed - 1);
    }

    s.nfit = nfit;
    s.nfitterms = fit->terms;
    s.efit = efit;

    static_cast<FitTexts&>(out) = fitTexts(*fit, terms);

    grid1.setCellText(0, kCalcCol, "Calc E(v)");
    grid1.setCellText(0, kDiffCol, "Diff");
    grid1.setColAlignment(kCalcCol, kRightAligned);
    grid1.setColAlignment(kDiffCol, kRightAligned);

    for (int i = 1; i <= s.nfit; ++i) {
        grid1.setCellText(i, kCalcCol, fitCalcText(*fit, static_cast<size_t>(i - 1)));
        grid1.setCellText(i, kDiffCol, fitDiffText(*fit, static_cast<size_t>(i - 1)));
    }

    // Blank what an earlier fit with more levels left below the fitted rows.
    for (int r = s.nfit + 1; r <= grid1.rows() - 1; ++r) {
        grid1.setCellText(r, kCalcCol, "");
        grid1.setCellText(r, kDiffCol, "");
    }

    return out;
}

} // namespace quorin
