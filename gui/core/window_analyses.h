#pragma once
// The analyses the main window runs on its last completed run: the fit of the listed levels,
// the thermodynamic functions and their table over a range of temperatures. Each reads the
// window's record, runs its command (which shows any refusal through the services) and keeps
// what the window must remember of it.
#include <optional>

#include "gui/core/fit_command.h"
#include "gui/core/grid_control.h"
#include "gui/core/services.h"
#include "gui/core/thermo_command.h"
#include "gui/core/thermo_table_command.h"
#include "gui/core/window_state.h"

namespace quorin {

/// What the thermodynamics command shows, with what the level warning needs of it.
struct ThermoShown {
    ThermoOutputs outputs;
    int summed = 0;            ///< levels summed
    double lastInSum = 0;      ///< population of the last level summed, full precision
};

class WindowAnalyses {
public:
    WindowAnalyses(WindowState& state, Services& services) : m_state(state), m_services(services) {}

    /// The Fit button: fits the levels levelTable lists and keeps the levels it used
    /// (state.fittedLevels). Nothing when the fit was refused.
    std::optional<FitOutputs> fit(const FitInputs& inputs, GridControl& levelTable);

    /// The Thermo button and the Calc button of the thermo window.
    std::optional<ThermoShown> thermo(const ThermoInputs& inputs);

    /// The Table button of the thermo window.
    std::optional<ThermoTableOutputs> thermoTable(const ThermoInputs& inputs, const ThermoRangeTexts& range);

private:
    WindowState& m_state;
    Services& m_services;
};

} // namespace quorin
