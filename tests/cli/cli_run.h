#pragma once
// Runs quorin-cli in-process and keeps what it wrote.
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace quorin::test {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline CliRun runQuorinCli(const std::vector<std::string>& args, const std::string& input = "", unsigned jobs = 2)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context;
    context.in = &in;
    context.defaultJobs = jobs;
    CliRun r;
    r.code = cli::runCli(args, out, err, context);
    r.out = out.str();
    r.err = err.str();
    return r;
}

/// Standard error without the run's warning lines ("quorin-cli: warning: ..."): what is left
/// is what the command itself said.
inline std::string withoutWarnings(const std::string& err)
{
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("quorin-cli: warning: "))
            kept += line + "\n";
    return kept;
}

/// Cells of a right-aligned text table, cut at the column ends that its header line shows
/// (every header is right-aligned over its column, two blanks apart; a header may hold one
/// blank, "Calc E(v)"), each cell without its blanks.
inline std::vector<std::vector<std::string>> tableCells(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && !line.empty();)
        lines.push_back(line);
    std::vector<std::size_t> ends;
    const std::string& header = lines.at(0);
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] != ' ' && (i + 1 == header.size() || header.compare(i + 1, 2, "  ") == 0))
            ends.push_back(i + 1);
    std::vector<std::vector<std::string>> cells;
    for (const std::string& line : lines) {
        std::vector<std::string> row;
        std::size_t start = 0;
        for (const std::size_t end : ends) {
            std::string cell = start < line.size() ? line.substr(start, end - start) : std::string();
            cell.erase(0, cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            row.push_back(cell);
            start = end;
        }
        cells.push_back(row);
    }
    return cells;
}

} // namespace quorin::test
