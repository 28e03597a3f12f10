// Writes the results and eigenvector files of one run into the folder given, as the window's
// Save Results and Save Eigenvectors lay them out, for the Python tests that read them with
// numpy and pandas: levels.csv, levels.tsv, vectors_sum.csv, vectors_integral.csv.
// The run: the start-up Morse problem on 60 points.
#include <fstream>
#include <iostream>
#include <string>
#include <variant>

#include "engine/solve.h"
#include "text/problem_entries.h"
#include "text/problem_file.h"
#include "text/result_files.h"

int main(int argc, char** argv)
{
    using namespace quorin;
    if (argc != 2) {
        std::cerr << "usage: result_files_writer FOLDER\n";
        return 2;
    }
    Problem p;
    p.grid.points = 60;
    SolveOutcome out = solve(p);
    if (!std::holds_alternative<Result>(out)) {
        std::cerr << "the run failed\n";
        return 3;
    }
    const Result& r = std::get<Result>(out);
    const ResultsFileHeader header{"Quorin test", "2024-05-01T12:00:00Z", problemFileText(entriesOf(p))};
    const FitColumns fit{{3092.1, 9007.5, 14600.0}};
    const std::string folder = argv[1];
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    };
    write("levels.csv", resultsFileText(r, 20, fit, header, ','));
    write("levels.tsv", resultsFileText(r, 20, fit, header, '\t'));
    write("vectors_sum.csv", eigenvectorFileText(r, 20, ',', VectorNormalization::Sum, &header));
    write("vectors_integral.csv", eigenvectorFileText(r, 20, ',', VectorNormalization::Integral, &header));
    return 0;
}
