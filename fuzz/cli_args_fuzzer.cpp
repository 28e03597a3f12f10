// quorin-cli's argument handling on arbitrary arguments, run in-process: never crashes and
// never lets an exception out, exits 0, 2 or 3, and a refusal is one line on standard error
// with nothing on standard output.
//
// The input is the argument list, one argument per line (or NUL-separated); bytes after the
// first line starting "--stdin--" are standard input, which "--points-file -" reads.
//
// Properties checked:
// - the exit status is 0, 2 or 3;
// - a refusal or failure (2, 3) writes nothing to standard output and ends standard error with
//   one line "quorin-cli: ..." that offers a choice whenever it asks "did you mean", and whose
//   length is bounded by the input's;
// - a success writes its result to standard output.
// Inputs that could write files (-o, --output, --prefix) are skipped, and so are those that would
// run long: grids above 100 points, large grids allowed, scans of many combinations, line lists
// above J = 100 and fits given their own iteration count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "fuzz/fuzz_check.h"
#include "text/number_text.h"

using namespace quorin;

namespace {

// Whether a text of values ("700", "20,40", "points=10,1e3") asks for more than 100 points, or
// for a count that is no number at all (which the run refuses at once, but skipped to be safe).
bool manyPoints(std::string_view values)
{
    if (const std::size_t eq = values.find('='); eq != std::string_view::npos)
        values.remove_prefix(eq + 1);
    while (!values.empty()) {
        const std::size_t comma = std::min(values.find(','), values.size());
        const std::optional<double> n = strictNumber(values.substr(0, comma));
        if (n && !(*n <= 100))
            return true;
        values.remove_prefix(std::min(comma + 1, values.size()));
    }
    return false;
}

// Arguments this fuzzer does not run: writing files, or work that takes long.
bool skipped(const std::vector<std::string>& args)
{
    std::size_t commas = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.starts_with("-o") || a.find("--o") != std::string::npos || a.find("allow-large") != std::string::npos)
            return true;
        // Line lists and fits: files written under a prefix, many J or many iterations.
        if (a.find("prefix") != std::string::npos || a.find("iterations") != std::string::npos)
            return true;
        if (a.find("J-max") != std::string::npos &&
            (manyPoints(a) || (i + 1 < args.size() && manyPoints(args[i + 1]))))
            return true;
        if (a.find("points") != std::string::npos && a.find("points-file") == std::string::npos) {
            if (manyPoints(a))
                return true;
            if (i + 1 < args.size() && manyPoints(args[i + 1]))
                return true;
        }
        commas += static_cast<std::size_t>(std::count(a.begin(), a.end(), ','));
    }
    return commas > 12; // a scan of at most 3^6 combinations
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::string input;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(std::string_view("\n\0", 2), start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (word.starts_with("--stdin--")) {
            input = std::string(text.substr(std::min(end + 1, text.size())));
            break;
        }
        args.emplace_back(word);
        start = end + 1;
    }
    if (!args.empty() && args.back().empty())
        args.pop_back();
    if (skipped(args))
        return 0;

    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context;
    context.in = &in;
    context.defaultJobs = 1;
    const int code = cli::runCli(args, out, err, context);

    FUZZ_CHECK(code == cli::kExitOk || code == cli::kExitBadInput || code == cli::kExitFailed);
    const std::string e = err.str();
    if (code == cli::kExitOk) {
        FUZZ_CHECK(!out.str().empty());
        return 0;
    }
    FUZZ_CHECK(out.str().empty());
    FUZZ_CHECK(!e.empty() && e.back() == '\n');
    const std::size_t lineStart = e.rfind('\n', e.size() - 2);
    const std::string_view last = std::string_view(e).substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    FUZZ_CHECK(last.starts_with("quorin-cli: "));
    // (unless the arguments hold those words themselves, which a sentence quotes)
    if (text.find("mean") == std::string_view::npos) {
        FUZZ_CHECK(last.find("did you mean ?") == std::string_view::npos);
        FUZZ_CHECK(last.find("did you mean ''") == std::string_view::npos);
    }
    FUZZ_CHECK(last.size() <= 2 * size + 1000);
    return 0;
}
