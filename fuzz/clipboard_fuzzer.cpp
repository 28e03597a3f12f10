// The clipboard reader on arbitrary text: at most 250 finite, sorted pairs, and exactly the
// pairs that cutting the text with word() gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/point_readers.h"
#include "text/number_text.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PointList list = parseClipboardPoints(text);

    FUZZ_CHECK(list.ndata >= 0 && list.ndata <= kMaxClipboardPairs);
    for (int i = 1; i <= list.ndata; ++i) {
        FUZZ_CHECK(std::isfinite(list.xa[i]) && std::isfinite(list.ya[i]));
        if (i > 1)
            FUZZ_CHECK(list.xa[i - 1] <= list.xa[i]);
    }

    // word() cuts the same numbers one at a time; each token is a whole finite number and
    // every call shortens the text, so the loop ends.
    std::string rest = text;
    std::string token;
    int tokens = 0;
    for (std::size_t before = rest.size(); word(rest, token); before = rest.size()) {
        const std::optional<double> value = strictNumber(token);
        FUZZ_CHECK(value && std::isfinite(*value));
        FUZZ_CHECK(rest.size() < before);
        ++tokens;
    }
    FUZZ_CHECK(token.empty() && rest.empty());
    FUZZ_CHECK(list.ndata == std::min((tokens + 1) / 2, kMaxClipboardPairs));
    return 0;
}
