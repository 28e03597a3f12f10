// quorin-cli: the program is runCli; this hands it the process's streams.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/output_streams.h"

int main(int argc, char** argv)
{
    // Output into a pipe whose reader has gone (quorin-cli ... | head -1) ends the program
    // quietly, as it ends any Unix tool, even when the caller ignored the signal.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output and error through streams that keep the cause of a failed write, so
    // that a full disk or /dev/full is reported, never taken for success.
    quorin::cli::DescriptorStream out(STDOUT_FILENO);
    quorin::cli::DescriptorStream err(STDERR_FILENO);
    err.setf(std::ios::unitbuf); // each line at once, as std::cerr: seen even if the output then stops the program
    quorin::cli::CliContext context;
    context.in = &std::cin;
    context.errIsTerminal = isatty(STDERR_FILENO) != 0;
    context.outErrno = [&out] { return out.error(); };
    return quorin::cli::runCli(args, out, err, context);
}
