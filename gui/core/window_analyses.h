#pragma once
// The analyses the main window runs on its last completed run: the fit of the listed levels,
// the thermodynamic functions and their table over a range of temperatures. Each checks that
// the window has a run to analyse, runs its command on that Result (the command shows any
// refusal through the services) and keeps what the window must remember of it.
#include <optional>

#include "gui/core/fit_command.h"
#include "gui/core/grid_control.h"
#include "gui/core/services.h"
#include "gui/core/thermo_command.h"
#include "gui/core/thermo_table_command.h"
#include "gui/core/window_state.h"

namespace quorin {

class WindowAnalyses {
public:
    WindowAnalyses(WindowState& state, Services& services) : m_state(state), m_services(services) {}

    /// The Fit button: fits the levels levelTable lists for the last completed run and keeps
    /// the levels it used (state.fittedLevels). Before any run shows kFitNoLevelsText titled
    /// kFitErrorTitle. Nothing, and state as it was, when the fit was refused.
    std::optional<FitOutputs> fit(const FitInputs& inputs, GridControl& levelTable);

    /// The Thermo button and the Calc button of the thermo window.
    std::optional<ThermoOutputs> thermo(const ThermoInputs& inputs);

    /// The Table button of the thermo window.
    std::optional<ThermoTableOutputs> thermoTable(const ThermoInputs& inputs, const ThermoRangeTexts& range);

private:
    /// The run the thermodynamic sums read: the last completed one. While a run is in
    /// progress, or before any run completed, shows one message titled kThermoErrorTitle
    /// (kThermoRunningText, kThermoNoLevelsText) and returns nullptr.
    const Result* thermoRun();

    WindowState& m_state;
    Services& m_services;
};

} // namespace quorin
