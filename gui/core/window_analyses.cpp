#include "gui/core/window_analyses.h"

#include <variant>

#include "engine/thermo.h"
#include "gui/core/analysis_state.h"
#include "text/number_text.h"

namespace quorin {

std::optional<FitOutputs> WindowAnalyses::fit(const FitInputs& inputs, GridControl& levelTable)
{
    SolverState analysis = analysisState(m_state);
    std::optional<FitOutputs> out = levelFit(analysis, inputs, levelTable, m_services);
    if (out)
        keepFittedLevels(m_state, analysis);
    return out;
}

std::optional<ThermoShown> WindowAnalyses::thermo(const ThermoInputs& inputs)
{
    const std::optional<ThermoOutputs> out = thermoCalc(analysisState(m_state), inputs, m_services);
    if (!out || !m_state.result)
        return std::nullopt;
    ThermoShown shown{*out, static_cast<int>(strictNumber(out->levels).value_or(0)), 0};
    const auto levels = m_state.result->levels().first(static_cast<std::size_t>(shown.summed));
    const auto values = thermoFunctions(levels, leadingNumber(inputs.temperature),
                                        roundToInt16(leadingNumber(inputs.symmetry)).value_or(1));
    if (const auto* v = std::get_if<ThermoValues>(&values))
        shown.lastInSum = v->last;
    return shown;
}

std::optional<ThermoTableOutputs> WindowAnalyses::thermoTable(const ThermoInputs& inputs,
                                                              const ThermoRangeTexts& range)
{
    return thermoTableCommand(analysisState(m_state), inputs, range, m_services);
}

} // namespace quorin
