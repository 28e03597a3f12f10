#pragma once
// The main window as the run pipeline sees it: its fields by name, the selected source, the
// four status marks, the two result tables, the plot and the Thermo button.
#include <array>
#include <functional>
#include <string>

#include "gui/core/run_pipeline.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorin {

class ResultsGrid;
class SourceLogic;

/// The widgets a run reads and writes.
struct RunWidgets {
    std::array<QLineEdit*, 12> fields{}; ///< indexed by Field
    std::array<QCheckBox*, 5> marks{};   ///< status marks 1..4
    ResultsGrid* levels = nullptr;       ///< Grid1
    ResultsGrid* expectations = nullptr; ///< Grid2
    QPushButton* thermo = nullptr;       ///< Command2, "Thermo"
    QCheckBox* periodic = nullptr;       ///< the formula's "periodic" box
};

class WindowRunHost : public RunHost {
public:
    /// @param plot draws the completed run in the plot window (made on first use)
    WindowRunHost(const RunWidgets& widgets, const SourceLogic& sources, std::function<void()> plot)
        : m_w(widgets), m_sources(sources), m_plot(std::move(plot))
    {
    }

    QLineEdit* field(Field field) const { return m_w.fields[static_cast<std::size_t>(field)]; }

    std::string fieldText(Field field) override;
    void setFieldText(Field field, const std::string& text) override;
    Source source() override;
    bool formulaPeriodic() override;
    void setFormulaPeriodic(bool periodic) override;
    void setStatusMark(int mark, bool ticked) override;
    GridControl& levelTable() override;
    GridControl& expectationTable() override;
    void plot() override;
    void enableThermo() override;

private:
    RunWidgets m_w;
    const SourceLogic& m_sources;
    std::function<void()> m_plot;
};

} // namespace quorin
