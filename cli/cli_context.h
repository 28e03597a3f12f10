#pragma once
// What a command of quorin-cli may use of the process besides its output streams.
#include <functional>
#include <istream>

namespace quorin::cli {

/// What the program may use of its surroundings besides the output streams.
struct CliContext {
    std::istream* in = nullptr;     ///< standard input, read by "--points-file -" (none: that is an error)
    bool errIsTerminal = false;     ///< err is a terminal: a scan longer than a second draws a progress bar there
    unsigned defaultJobs = 0;       ///< scan threads when -j is not given (0: the number of cores)
    std::function<int()> outErrno;  ///< errno of the first failed write to out, when known (EPIPE: say nothing)
};

} // namespace quorin::cli
