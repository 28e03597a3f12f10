#pragma once
// quorin-cli: the engine from the command line. The whole program is runCli, so that tests
// run it in-process with string streams; main() only hands it the process's streams.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/exit_codes.h"

namespace quorin::cli {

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
