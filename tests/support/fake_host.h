#pragma once
// The main window as the run pipeline sees it, in memory: field texts, the selected source,
// the status marks, the two tables and counters for the plot and the Thermo button.
#include <array>
#include <map>
#include <string>

#include "gui/core/run_pipeline.h"
#include "gui/core/grid_control.h"

namespace quorin::test {

class FakeHost : public RunHost {
public:
    FakeHost()
    {
        fields[Field::Text1] = "0.9";
        fields[Field::Text2] = "1.8";
        fields[Field::Text7] = "20";
        fields[Field::Text3] = "1.00787";
        fields[Field::Param1] = "1.207";
        fields[Field::Param2] = "2.3931";
        fields[Field::Param3] = "51707";
    }
    std::string fieldText(Field f) override { return fields[f]; }
    void setFieldText(Field f, const std::string& t) override { fields[f] = t; }
    Source source() override { return selected; }
    void setStatusMark(int mark, bool ticked) override { marks[static_cast<size_t>(mark)] = ticked; }
    GridControl& levelTable() override { return grid1; }
    GridControl& expectationTable() override { return grid2; }
    void plot() override { ++plots; }
    void enableThermo() override { thermoEnabled = true; }

    std::array<bool, 4> shownMarks() const { return {marks[1], marks[2], marks[3], marks[4]}; }

    std::map<Field, std::string> fields;
    Source selected = Source::Morse;
    std::array<bool, 5> marks{};
    MemoryGrid grid1{2, 6};
    MemoryGrid grid2{2, 3};
    int plots = 0;
    bool thermoEnabled = false;
};

} // namespace quorin::test
