#pragma once
// What every part of quorin-cli reports with: the program's exit status, the failure that
// carries one with its line, and the version the outputs name.
#include <string>

namespace quorin::cli {

/// Exit status of a run of the program.
enum ExitCode : int {
    kExitOk = 0,
    kExitBadInput = 2, ///< an option, a file or a value was refused; nothing was computed
    kExitFailed = 3,   ///< the input was accepted but a computation failed
    kExitOutput = 4,   ///< standard output or standard error could not be written (a full disk, /dev/full)
};

/// A refusal or failure: its exit code and the one line that explains it (none when the
/// message is empty: a pipe whose reader has gone).
struct CliFailure {
    int code;
    std::string message;
};

/// The program's version, from the build ("1.01").
const char* version();

} // namespace quorin::cli
