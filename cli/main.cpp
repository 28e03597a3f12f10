// quorin-cli: the program is runCli; this hands it the process's streams.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    quorin::cli::CliContext context;
    context.in = &std::cin;
    context.errIsTerminal = isatty(STDERR_FILENO) != 0;
    return quorin::cli::runCli(args, std::cout, std::cerr, context);
}
