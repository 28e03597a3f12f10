// The potential-file reader on arbitrary bytes: never crashes or reads out of bounds, every
// refusal says why, and a table it accepts becomes, in any units, either a point list a run
// can use (finite, strictly increasing x, 2..711 points) or one sentence saying why not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/column_reader.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ColumnTable> table = parseColumnText(text, error);
    (void)guessUnits(text.substr(0, 200));
    if (!table) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(table->columns == 2 || table->columns == 3);
    FUZZ_CHECK(table->rows.size() <= static_cast<std::size_t>(kMaxPoints));
    FUZZ_CHECK(table->lines.size() == table->rows.size());
    for (std::size_t i = 0; i < table->rows.size(); ++i) {
        for (const double value : table->rows[i])
            FUZZ_CHECK(std::isfinite(value));
        FUZZ_CHECK(table->lines[i] >= 1);
        if (i > 0)
            FUZZ_CHECK(table->lines[i - 1] <= table->lines[i]);
    }

    // The units and columns from the first bytes, so the fuzzer reaches every conversion.
    ImportOptions options;
    if (size > 0) {
        const unsigned b = data[0];
        options.xUnit = lengthUnits()[b % lengthUnits().size()];
        options.vUnit = energyUnits()[(b / 8) % energyUnits().size()];
        options.shiftToMinimum = (b & 0x80) != 0;
        options.xColumn = 1 + static_cast<int>((b / 2) % 3);
        options.vColumn = 1 + static_cast<int>((b / 5) % 3);
    }
    const std::optional<PointList> list = importPoints(*table, options, error);
    if (!list) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(list->ndata >= 2 && list->ndata <= kMaxPoints);
    for (int i = 1; i <= list->ndata; ++i) {
        FUZZ_CHECK(std::isfinite(list->xa[i]) && std::isfinite(list->ya[i]));
        if (i > 1)
            FUZZ_CHECK(list->xa[i - 1] < list->xa[i]);
        if (options.shiftToMinimum)
            FUZZ_CHECK(list->ya[i] >= 0);
    }
    FUZZ_CHECK(fuzz::showsNoNonFinite(importSummary(*list, options.xUnit)));
    return 0;
}
