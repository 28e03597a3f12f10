#pragma once
// quorin-cli: the engine from the command line. The whole program is runCli, so that tests
// run it in-process with string streams; main() only hands it the process's streams.
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_codes.h"

namespace quorin::cli {

/// What the program may use of its surroundings besides the output streams.
struct CliContext {
    std::istream* in = nullptr;     ///< standard input, read by "--points-file -" (none: that is an error)
    bool errIsTerminal = false;     ///< err is a terminal: a scan longer than a second draws a progress bar there
    unsigned defaultJobs = 0;       ///< scan threads when -j is not given (0: the number of cores)
    std::function<int()> outErrno;  ///< errno of the first failed write to out, when known (EPIPE: say nothing)
};

/**
 * Runs the program on its arguments (without the program name).
 * Results go to out (or to the -o file), only when the whole command succeeded; help and
 * version texts go to out. A refusal or failure writes one line to err, naming the option
 * or file and what it must be, and nothing to out. Both streams are flushed before it
 * returns; an -o file replaces the old one only when it was written whole.
 * \returns kExitOk, kExitBadInput, kExitFailed, or kExitOutput when out or err could not be
 *          written (with one line on err when err still takes it)
 */
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliContext& context = {});

} // namespace quorin::cli
