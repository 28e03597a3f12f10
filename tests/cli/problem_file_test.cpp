// The problem file: what is written reads back to the same entries, every number to the bit,
// and a bad file is refused with one sentence that says where and what.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <limits>

#include "text/problem_file.h"

namespace quorin {
namespace {

// Takes problem entries through problemFileText and parseProblemFile and compares what comes back,
// then fills in defaults and does it again. The comparison helpers work on bit patterns, so a lost
// sign of zero or a rounded last digit fails the test. Other tests read files from disk with
// readProblemFile, check the Problem that toProblem builds from the entries, and hold tables of
// bad input with the full sentence each must produce.
void expectSameBits(const std::optional<double>& a, const std::optional<double>& b)
{
    // An entry that was not given must read back as not given, not as zero. The assertion leaves
    // only this helper, which is enough to keep the dereferences below from touching an empty
    // optional.
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
        // With == the values 0.0 and -0.0 would pass as equal; their bits differ.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*a), std::bit_cast<std::uint64_t>(*b)) << *a << " vs " << *b;
    }
}

void expectSameEntries(const ProblemEntries& a, const ProblemEntries& b)
{
    EXPECT_EQ(a.source, b.source);
    // With equal counts, finding each name of a in b proves that b has no extra name.
    ASSERT_EQ(a.params.size(), b.params.size());
    for (const auto& [name, value] : a.params) {
        SCOPED_TRACE(name);
        // Stops before at(), which would throw for a missing name.
        ASSERT_TRUE(b.params.contains(name));
        expectSameBits(value, b.params.at(name));
    }
    expectSameBits(a.xmin, b.xmin);
    expectSameBits(a.xmax, b.xmax);
    expectSameBits(a.points, b.points);
    expectSameBits(a.mass, b.mass);
    expectSameBits(a.period, b.period);
    EXPECT_EQ(a.interpolation, b.interpolation);
    EXPECT_EQ(a.dataFile, b.dataFile);
    ASSERT_EQ(a.list.has_value(), b.list.has_value());
    if (a.list) {
        // The counts must agree first, since the loop indexes both lists up to a's count.
        ASSERT_EQ(a.list->ndata, b.list->ndata);
        // The list arrays count from 1: the points are xa[1] to xa[ndata], and element 0 is not
        // one of them.
        for (std::size_t i = 1; i <= static_cast<std::size_t>(a.list->ndata); ++i) {
            expectSameBits(a.list->xa[i], b.list->xa[i]);
            expectSameBits(a.list->ya[i], b.list->ya[i]);
        }
    }
}

TEST(ProblemFile, WrittenEntriesReadBackToTheSameBits)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "problem-file";
    std::filesystem::create_directories(folder);
    // The point file starts with its count, then one "x, V" pair per line. The pairs are out of
    // order on purpose.
    std::ofstream(folder / "curve.txt") << "3\n1.2, 3500\n1.0, 800\n1.1, 0\n";
    // The first member leads each error message; the second is the folder where a relative
    // data_file is looked up.
    const ProblemFileOrigin origin{"p.json", folder};

    PointList inline3;
    inline3.resize(3);
    inline3.xa[1] = 0.1 + 0.2; // 17 significant digits
    // Survives only if the writer keeps the sign of zero.
    inline3.ya[1] = -0.0;
    inline3.xa[2] = 0.5;
    // The smallest positive double, about 4.9e-324: it becomes 0 if the writer or the reader
    // flushes subnormal numbers.
    inline3.ya[2] = std::numeric_limits<double>::denorm_min();
    inline3.xa[3] = 0.7;
    // The largest finite double: text rounded up in its last digit would overflow on reading.
    inline3.ya[3] = std::numeric_limits<double>::max();
    std::string error;
    std::optional<PointList> fromFile = readPointListFile(folder / "curve.txt", "curve.txt", error);
    ASSERT_TRUE(fromFile) << error;

    std::vector<ProblemEntries> cases(7);
    cases[0] = {}; // nothing given: every default
    cases[1].source = SourceKind::Morse;
    cases[1].params = {{"Re", 1.2746}, {"beta", 1.8677}, {"De", 37244}};
    cases[1].xmin = 0.8;
    cases[1].xmax = 3.0;
    cases[1].points = 400;
    cases[1].mass = 0.979593;
    cases[2].source = SourceKind::DoubleWell;
    // Only some parameters are given here, so reading must keep the given set as it is and leave
    // the filling to withDefaults.
    cases[2].params = {{"C2", -2000}, {"C12", 1e-300}};
    cases[2].points = 20.5; // refused by a run, not by the file
    cases[3].source = SourceKind::Cos;
    // -1/3 has no finite decimal or binary form, so its text needs full precision to give the same
    // double.
    cases[3].params = {{"V3", 1000}, {"V0", -1.0 / 3}};
    cases[3].xmax = 6.283185307179586;
    cases[4].source = SourceKind::Points;
    cases[4].list = inline3;
    cases[4].mass = 1e-5;
    cases[4].interpolation = Interpolation::Rational;
    cases[5].source = SourceKind::Points;
    cases[5].list = fromFile;
    // Both the list and its file name are set. As the reader refuses "data" together with
    // "data_file", the writer has to put out just one, and the name must come back along with the
    // points loaded from it.
    cases[5].dataFile = "curve.txt";
    cases[6].source = SourceKind::Formula;
    // In a formula V3 is a name the expression itself uses, not one from a fixed set of keys.
    cases[6].expr = "V3/2*(1-cos(3*x))";
    cases[6].params = {{"V3", 373.554}};
    cases[6].period = 6.283185307179586;

    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        const std::string text = problemFileText(cases[k]);
        const std::optional<ProblemEntries> read = parseProblemFile(text, origin, error);
        ASSERT_TRUE(read) << error << "\n" << text;
        expectSameEntries(*read, cases[k]);
        // Filling the defaults and writing again is a fixed point too.
        const ProblemEntries filled = withDefaults(*read);
        // The filled entries should contain nothing the format cannot express, so a second write
        // and read must change nothing.
        const std::optional<ProblemEntries> again = parseProblemFile(problemFileText(filled), origin, error);
        ASSERT_TRUE(again) << error;
        expectSameEntries(*again, filled);
    }
    // A periodic formula without a range runs on one of its periods, as the cosine series.
    const ProblemEntries torsion = withDefaults(cases[6]);
    EXPECT_EQ(*torsion.xmin, 0);
    // The last point stops one step short of the period, because a point at 2 pi would repeat the
    // one at 0. With 20 points the step is 2 pi / 20 and xmax is 19 steps, about 5.969.
    EXPECT_EQ(*torsion.xmax, 6.283185307179586 * 19 / 20);
    // Compares only which alternative the variant holds, not the curve inside it.
    EXPECT_EQ(toProblem(cases[4]).potential.index(), Potential(PointCurve{}).index());
    EXPECT_EQ(std::get<PointCurve>(toProblem(cases[4]).potential).interpolation, Interpolation::Rational);
}

TEST(ProblemFile, PointsAreSortedAndDataFileIsRelativeToTheFile)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "problem-file-relative";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "curve.txt") << "3\n1.2, 3500\n1.0, 800\n1.1, 0\n";
    // data_file has no folder part and the curve lies beside p.json in "sub", so the name must be
    // resolved from the problem file's own folder, not from the working directory.
    std::ofstream(folder / "sub" / "p.json") << R"({"source": "points", "data_file": "curve.txt"})";
    std::string error;
    const std::optional<ProblemEntries> e = readProblemFile((folder / "sub" / "p.json").string(), error);
    ASSERT_TRUE(e) << error;
    ASSERT_EQ(e->list->ndata, 3);
    // The file lists x as 1.2, 1.0, 1.1. After sorting, 1.0 comes first and must bring its own V =
    // 800 along.
    EXPECT_EQ(e->list->xa[1], 1.0);
    EXPECT_EQ(e->list->ya[1], 800);
    EXPECT_EQ(e->list->xa[3], 1.2);
    // The window's read puts the list's span and count into the range fields.
    const Problem p = toProblem(*e);
    // p.json gives neither range nor count, so these three values come from the list: first x,
    // last x and number of points.
    EXPECT_EQ(p.grid.xmin, 1.0);
    EXPECT_EQ(p.grid.xmax, 1.2);
    EXPECT_EQ(p.grid.points, 3);

    const auto inlineData = parseProblemFile(R"({"source": "points", "data": [[2, 1], [1, 2], [1.5, 3]]})",
                                             {"p.json", folder}, error);
    ASSERT_TRUE(inlineData) << error;
    // The curve's x is an ordinary vector counted from 0, unlike the list's arrays, and the order
    // 2, 1, 1.5 must come out as 1, 1.5, 2.
    EXPECT_EQ(std::get<PointCurve>(toProblem(*inlineData).potential).x, (std::vector<double>{1, 1.5, 2}));
}

TEST(ProblemFile, BadFilesSayWhereAndWhat)
{
    // One point more than the limit of 711. The x values 0 to 711 all differ, so a repeated x
    // cannot be the reason for the refusal.
    const std::string tooMany = [] {
        std::string data = R"({"source": "points", "data": [)";
        for (int i = 0; i < 712; ++i)
            data += (i ? ", [" : "[") + std::to_string(i) + ", 0]";
        return data + "]}";
    }();
    // The text of a file and the complete message it must give, including the "p.json: " in front.
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns and characters count from 1: in the first case "mass" fills columns 3 to 8, so the
    // stray 1 is at column 10. The case with the delimiter j needs it because its expression
    // contains )" and would end a plain raw string. The NUL case gives the length 15 and appends
    // the zero byte separately, since a C string would stop there. In the last case 7 + 100
    // characters precede the end, hence column 108, and the quotation keeps 64 characters: the
    // quote and 63 letters.
    const std::vector<Case> cases{
        {"{\n  \"points\": 20,\n  \"mass\" 1\n}",
         "p.json: line 3, column 10: not valid JSON (syntax error while parsing object separator - unexpected number "
         "literal; expected ':')"},
        {"", "p.json: line 1, column 1: not valid JSON (syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal)"},
        {R"([1, 2])", "p.json: a problem file must hold one JSON object, not an array"},
        {R"({"mas": 1})", "p.json: unknown key \"mas\"; did you mean \"mass\"?"},
        {R"({"points": 20, "points": 30})", "p.json: key \"points\" is given twice"},
        {R"({"points": "20"})", "p.json: \"points\" must be a number, not a string"},
        {R"({"mass": 1e400})", "p.json: not a usable number: number overflow parsing '1e400'"},
        {R"({"source": "Morse"})", "p.json: unknown source \"Morse\"; did you mean \"morse\"?"},
        {R"({"source": "cos", "params": {"v12": 1}})",
         "p.json: unknown \"cos\" parameter key \"v12\"; did you mean \"V12\"?"},
        {R"({"params": {"De": true}})", "p.json: parameter \"De\" must be a number, not true or false"},
        {R"({"source": "points", "params": {"x1": 1}, "data": []})",
         "p.json: the \"points\" source has no entry \"x1\""},
        {R"({"data": [[1, 2]]})", "p.json: \"data\" belongs to \"source\": \"points\" only"},
        {R"({"levels": "some"})",
         "p.json: \"levels\" must be \"listed\", \"bound\", \"all\" or a whole number of 1 or more, not \"some\""},
        {R"({"levels": 2.5})", "p.json: \"levels\" must be \"listed\", \"bound\", \"all\" or a whole number of 1 or more"},
        {R"({"source": "points", "data": [[1, 2]], "data_file": "a.txt"})",
         "p.json: give \"data\" or \"data_file\", not both"},
        {R"({"source": "points", "data": [[1, 2, 3]]})", "p.json: \"data\" point 1 must be a pair [x, V]"},
        {R"({"period": 6.28})",
         "p.json: \"period\" belongs to \"source\": \"formula\" only (the cosine series is periodic already)"},
        {R"j({"source": "formula", "expr": "cos(x)", "period": 0})j",
         "p.json: \"period\" must be the period of x in radians, a number above 0 (2 pi = 6.283185307179586)"},
        {R"({"source": "points", "data": [[1, 2], [2, 3]], "interpolation": "quintic"})",
         "p.json: unknown interpolation \"quintic\"; did you mean \"cubic\"?"},
        {tooMany, "p.json: \"data\" holds 712 points; at most 711 are allowed"},
        {R"({"source": "points", "data_file": "missing.txt"})", "p.json: \"data_file\" \"missing.txt\": no such file"},
        {std::string("{\"points\": 20}\n", 15) + '\0', "p.json: line 2, column 1: not a text file (it holds the byte 0x00)"},
        // An escaped NUL reaches the strings: it cut a formula or a file name short where read.
        {R"({"source": "formula", "expr": "x\u0000+1000"})",
         "p.json: \"expr\" holds a control character (U+0000) at character 2"},
        {R"({"source": "points", "data_file": "pts.txt\u0000junk"})",
         "p.json: \"data_file\" holds a control character (U+0000) at character 8"},
        {R"({"source": "formula", "expr": "a*x", "params": {"a\u0000b": 1}})",
         "p.json: the key \"a\\0b\" in \"params\" holds a control character (U+0000) at character 2"},
        {R"({"points\u001b": 20})", "p.json: the key \"points\\x1B\" holds a control character (U+001B) at character 7"},
        {R"({"mass": "H-1,\nCl-35"})", "p.json: \"mass\" holds a control character (U+000A) at character 5"},
        {R"({"solver": "dense\t"})", "p.json: \"solver\" holds a control character (U+0009) at character 6"},
        {"{\"a\": \"" + std::string(100, 'b'), "p.json: line 1, column 108: not valid JSON (syntax error while parsing value - "
                                            "invalid string: missing closing quote; last read: '\"" + std::string(63, 'b') + "...')"},
    };
    for (const Case& c : cases) {
        // The 712-point text runs to thousands of characters, so the trace shows just its start.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        EXPECT_FALSE(parseProblemFile(c.text, {"p.json", ::testing::TempDir()}, error));
        EXPECT_EQ(error, c.error);
    }
    // A quote inside an unclosed string: the parser's quotation is cut all the same.
    std::string error;
    // The parser puts the text it last read between single quotes. A single quote within that text
    // must not be taken for the end of the quotation, or the 900 letters after it would stay in
    // the message.
    const std::string quoted = "{\"a\": {\"" + std::string(900, 'b') + "'" + std::string(900, 'c');
    EXPECT_FALSE(parseProblemFile(quoted, {"p.json", ::testing::TempDir()}, error));
    EXPECT_TRUE(error.starts_with("p.json: line 1, column ")) << error;
    // The input has over 1800 characters; the bound shows that the message does not carry them
    // along.
    EXPECT_LE(error.size(), 300u) << error;
}

// Files as the file system hands them over: each refusal names the real fault.
TEST(ProblemFile, UnreadableFilesSayWhy)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "quorin_unreadable";
    // A link left by an interrupted run would make create_symlink throw, so the folder starts
    // empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Opening and closing a stream is enough to create a file of zero bytes.
    std::ofstream(folder / "empty.json");
    // A link to itself exists as a name but can never be opened; the system reports the loop, and
    // that reason must reach the user instead of "no such file".
    std::filesystem::create_symlink(folder / "loop.json", folder / "loop.json");
    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    // The last case passes the folder itself, which exists but is not something to read as text.
    const Case cases[] = {
        {folder / "empty.json", "line 1, column 1: not valid JSON (syntax error while parsing value - unexpected end of "
                                "input; expected '[', '{', or a literal)"},
        {folder / "loop.json", "cannot be read (Too many levels of symbolic links)"},
        {folder / "missing.json", "no such file"},
        {folder, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(readProblemFile(c.path.string(), error));
        // Here the message starts with the path as it was passed in, not with a short name.
        EXPECT_EQ(error, c.path.string() + ": " + c.error);
    }
    // The loop uses only EXPECT checks, so a failing case still reaches this cleanup.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace quorin
