// Inputs of any size are refused with one short sentence instead of being gathered or echoed
// whole: problem files and standard input above 8 MB, and names far too long to be a typo.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "text/column_reader.h"
#include "text/problem_file.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// Parses text held in memory, so no file size limit is involved; the messages start with the given
// name, "p.json: ".
std::string problemError(const std::string& text)
{
    std::string error;
    EXPECT_FALSE(parseProblemFile(text, {"p.json", "."}, error));
    return error;
}

// Goes through a real file, because the size limit for problem files is tested on readProblemFile.
// The path is cut from the message so that the expected texts do not depend on the temporary
// directory.
std::string problemFileError(const std::string& text)
{
    const fs::path path = fs::temp_directory_path() / "quorin_bounds_test.json";
    // Binary mode writes the bytes unchanged, which matters for a case that must be exactly 8 MB
    // long.
    std::ofstream(path, std::ios::binary) << text;
    std::string error;
    EXPECT_FALSE(readProblemFile(path.string(), error));
    fs::remove(path);
    const std::string prefix = path.string() + ": ";
    // A message without the path comes back whole and then fails the comparison, so a lost prefix
    // is noticed.
    return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

// A string stream stands in for standard input.
std::string standardInputError(const std::string& text)
{
    std::istringstream in(text);
    std::string error;
    EXPECT_FALSE(readColumnStream(in, error));
    return error;
}

TEST(InputBounds, LargeInputsAreRefusedWithOneShortSentence)
{
    const std::string a64(64, 'a');
    // Six characters and 58 more make 64, the longest name that still gets a suggestion; the test
    // adds one "y" to pass that limit.
    const std::string nearPoints = "points" + std::string(58, 'x'); // 64 characters
    // A comment line padded so that the whole text is exactly n bytes, then nothing else.
    const auto commentOf = [](std::size_t n) { return "#" + std::string(n - 2, ' ') + "\n"; };
    struct Case {
        const char* what;
        // A function rather than a finished string, so that each large input is built only when
        // its case runs.
        std::function<std::string()> error;
        std::string message;
    };
    const Case cases[] = {
        {"problem file above 8 MB", [] { return problemFileError("{}" + std::string(8u << 20, ' ')); },
         "too large for a problem file (at most 8 MB)"},
        {"problem file of 8 MB", [] { return problemFileError("{\"pionts\": 1}" + std::string((8u << 20) - 13, ' ')); },
         "unknown key \"pionts\"; did you mean \"points\"?"},
        {"a 5 MB key", [&] { return problemError("{\"" + std::string(5000000, 'a') + "\": 1}"); },
         "p.json: unknown key \"" + a64 + "...\" (5000000 characters)"},
        {"a key of 64 characters gets a suggestion", [&] { return problemError("{\"" + nearPoints + "\": 1}"); },
         "p.json: unknown key \"" + nearPoints + "\"; did you mean \"points\"?"},
        {"a key of 65 characters does not", [&] { return problemError("{\"" + nearPoints + "y\": 1}"); },
         "p.json: unknown key \"" + nearPoints + "...\" (65 characters)"},
        {"a 5 MB value", [&] { return problemError("{\n  \"data_file\": \"" + std::string(5000000, 'a') + "\"}"); },
         "p.json: line 2, column 16: the text \"" + a64 + "...\" (5000000 characters) is longer than any entry takes"},
        {"a long source", [&] { return problemError("{\"source\": \"" + std::string(4096, 'a') + "\"}"); },
         "p.json: unknown source \"" + a64 + "...\" (4096 characters)"},
        {"a long mass", [&] { return problemError("{\"mass\": \"" + std::string(65, 'a') + "\"}"); },
         "p.json: \"mass\" \"" + a64 + "...\" (65 characters): not two atoms such as \"H-1,Cl-35\""},
        {"a long repeated key", [&] {
             // The key is unknown as well as repeated; the repetition is what gets reported.
             const std::string key(4096, 'a');
             return problemError("{\"" + key + "\": 1, \"" + key + "\": 2}");
         },
         "p.json: key \"" + a64 + "...\" (4096 characters) is given twice"},
        {"standard input above 8 MB", [&] { return standardInputError(commentOf((8u << 20) + 1)); },
         "too large for a potential file (at most 8 MB)"},
        {"standard input of 8 MB", [&] { return standardInputError(commentOf(8u << 20)); }, "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error(), c.message);
    }
}

} // namespace
} // namespace quorin
