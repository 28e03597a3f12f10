/*
 * Hands the stored result of the last completed run to the fit and thermodynamic commands. Both
 * thermodynamic calls go through thermoRun, which shows its own message, so a null run simply
 * becomes an empty return.
 */
#include "gui/core/window_analyses.h"

namespace quorin {

std::optional<FitOutputs> WindowAnalyses::fit(const FitInputs& inputs, GridControl& levelTable)
{
    if (!m_state.result) {
        m_services.message(kFitErrorTitle, kFitNoLevelsText);
        return std::nullopt;
    }
    std::optional<FitOutputs> out = levelFit(*m_state.result, inputs, levelTable, m_services);
    if (out)
        m_state.fittedLevels = out->levels;
    return out;
}

const Result* WindowAnalyses::thermoRun()
{
    // The sum reads only a completed run, never one under way.
    if (m_state.running) {
        m_services.message(kThermoErrorTitle, kThermoRunningText);
        return nullptr;
    }
    // A result without points counts as no run, since it offers no levels to sum.
    if (!m_state.result || m_state.result->points() < 1) {
        m_services.message(kThermoErrorTitle, kThermoNoLevelsText);
        return nullptr;
    }
    // Borrowed, not owned: the pointer holds while the state or another owner keeps this Result.
    return m_state.result.get();
}

std::optional<ThermoOutputs> WindowAnalyses::thermo(const ThermoInputs& inputs)
{
    const Result* run = thermoRun();
    return run ? thermoCalc(*run, inputs, m_services) : std::nullopt;
}

std::optional<ThermoTableOutputs> WindowAnalyses::thermoTable(const ThermoInputs& inputs,
                                                              const ThermoRangeTexts& range)
{
    const Result* run = thermoRun();
    return run ? thermoTableCommand(*run, inputs, range, m_services) : std::nullopt;
}

} // namespace quorin
