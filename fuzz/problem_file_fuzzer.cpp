// The problem-file reader on arbitrary bytes: never crashes, refuses with one short sentence
// that names the file, and a problem it accepts is written back to a text that reads as the
// same problem, every number the same double.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/problem_file.h"

using namespace quorin;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || sameBits(*a, *b));
}

bool sameEntries(const ProblemEntries& a, const ProblemEntries& b)
{
    if (a.source != b.source || a.params.size() != b.params.size() || !sameNumber(a.xmin, b.xmin) ||
        !sameNumber(a.xmax, b.xmax) || !sameNumber(a.points, b.points) || !sameNumber(a.mass, b.mass) ||
        a.list.has_value() != b.list.has_value())
        return false;
    for (const auto& [name, value] : a.params) {
        const auto it = b.params.find(name);
        if (it == b.params.end() || !sameBits(value, it->second))
            return false;
    }
    if (a.list) {
        if (a.list->ndata != b.list->ndata)
            return false;
        for (int i = 1; i <= a.list->ndata; ++i)
            if (!sameBits(a.list->xa[i], b.list->xa[i]) || !sameBits(a.list->ya[i], b.list->ya[i]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A folder that is not there: a relative "data_file" is refused without touching files.
    const ProblemFileOrigin origin{"fuzz.json", "/nonexistent/quorin-fuzz"};
    std::string error;
    const std::optional<ProblemEntries> entries = parseProblemFile(text, origin, error);
    if (!entries) {
        FUZZ_CHECK(error.starts_with("fuzz.json: "));
        // Whatever the input, the sentence quotes only a short part of it.
        FUZZ_CHECK(error.size() <= 600);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    if (entries->list) {
        FUZZ_CHECK(entries->list->ndata >= 0 && entries->list->ndata <= kMaxPoints);
        for (int i = 1; i <= entries->list->ndata; ++i) {
            FUZZ_CHECK(std::isfinite(entries->list->xa[i]) && std::isfinite(entries->list->ya[i]));
            if (i > 1)
                FUZZ_CHECK(entries->list->xa[i - 1] <= entries->list->xa[i]);
        }
    }
    if (!entries->dataFile.empty())
        return 0; // its list came from a file that the written text only names
    const std::string written = problemFileText(*entries);
    const std::optional<ProblemEntries> again = parseProblemFile(written, origin, error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(sameEntries(*entries, *again));
    return 0;
}
