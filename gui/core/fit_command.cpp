#include "gui/core/fit_command.h"

#include <variant>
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

std::optional<FitOutputs> levelFit(const Result& run, const FitInputs& in, GridControl& levelTable,
                                   Services& services)
{
    const FitTerms terms{in.x, in.y, in.z};
    // The levels the table lists for the run (a third of its points), as far as the table
    // shows them.
    const auto request = fitRequest(run, leadingNumber(in.maxN), terms, levelTable.rows() - 1);
    if (const FitRefusal* refused = std::get_if<FitRefusal>(&request)) {
        services.message(kFitErrorTitle, fitRefusalText(*refused));
        return std::nullopt;
    }
    const FitRequest& asked = std::get<FitRequest>(request);

    FitOutputs out;
    out.maxN = in.maxN;

    // Read every level before anything changes, so a bad cell leaves all as it was.
    levelTable.setCol(kLevelCol);
    for (int row = 1; row <= asked.levels; ++row) {
        levelTable.setRow(row);
        const std::optional<double> level = strictNumber(levelTable.text());
        if (!level) {
            services.message(kFitErrorTitle, fitBadLevelText(row - 1));
            return std::nullopt;
        }
        out.levels.push_back(*level);
    }

    const std::optional<LevelFit> fit = fitLevels(out.levels, terms);
    if (!fit) {
        services.message(kFitErrorTitle, kFitOverflowText);
        return std::nullopt;
    }

    if (asked.cut) {
        services.message("", fitTooFewLevelsText(asked.listed));
        out.maxN = numberText(asked.listed - 1);
    }

    static_cast<FitTexts&>(out) = fitTexts(*fit, terms);
    out.terms = fit->terms;

    levelTable.setCellText(0, kCalcCol, "Calc E(v)");
    levelTable.setCellText(0, kDiffCol, "Diff");
    levelTable.setColAlignment(kCalcCol, kRightAligned);
    levelTable.setColAlignment(kDiffCol, kRightAligned);

    for (int row = 1; row <= asked.levels; ++row) {
        levelTable.setCellText(row, kCalcCol, fitCalcText(*fit, static_cast<size_t>(row - 1)));
        levelTable.setCellText(row, kDiffCol, fitDiffText(*fit, static_cast<size_t>(row - 1)));
    }

    // Blank what an earlier fit with more levels left below the fitted rows.
    for (int row = asked.levels + 1; row <= levelTable.rows() - 1; ++row) {
        levelTable.setCellText(row, kCalcCol, "");
        levelTable.setCellText(row, kDiffCol, "");
    }

    return out;
}

} // namespace quorin
