// The point-list file reader on arbitrary bytes: never crashes or reads out of bounds, and a
// list it accepts is one a run can use as it stands.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/point_readers.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<PointList> list = parsePointFile(text);
    if (!list)
        return 0;

    FUZZ_CHECK(list->ndata >= 0 && list->ndata <= kMaxPoints);
    for (int i = 1; i <= list->ndata; ++i) {
        FUZZ_CHECK(std::isfinite(list->xa[i]) && std::isfinite(list->ya[i]));
        if (i > 1)
            FUZZ_CHECK(list->xa[i - 1] <= list->xa[i]);
    }
    const ListFieldTexts t = listFieldTexts(*list);
    FUZZ_CHECK(fuzz::showsNoNonFinite(t.min) && fuzz::showsNoNonFinite(t.max));
    FUZZ_CHECK(t.count == std::to_string(list->ndata));
    return 0;
}
