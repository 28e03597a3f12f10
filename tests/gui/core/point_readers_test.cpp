/*
 * Checks how a list of points is read from clipboard text and from a file, which differ in
 * strictness. Free text is searched for numbers and other words are passed over, while a file must
 * start with a whole count from 0 to 711 and then hold that many readable pairs, or it yields no
 * list. Both ways end in a PointList sorted by x, which pointsOf turns into plain pairs for
 * comparison. The parsers are first given strings directly; readClipboardPoints and askPointFile
 * then run on FakeServices, which supplies the clipboard or the file name and records prompts and
 * messages.
 */
#include "text/point_readers.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

#include "gui/core/clipboard_commands.h"
#include "support/fake_services.h"

namespace quorin {
namespace {

using test::FakeServices;
using test::Message;
using Points = std::vector<std::pair<double, double>>;

Points pointsOf(const PointList& list)
{
    Points points;
    // The arrays count from 1, so the points are xa[1] to xa[ndata] and element 0 is left out. A
    // list with ndata 0 gives an empty vector.
    for (int i = 1; i <= list.ndata; ++i)
        points.push_back({list.xa[i], list.ya[i]});
    return points;
}

// ---- Clipboard ----------------------------------------------------------------------------

// Each number is one value whatever its notation; spaces, TABs, line breaks and commas
// separate; words that are not numbers are skipped; the result is sorted with equal x kept
// in input order.
TEST(ParseClipboardPoints, ReadsTablesAndFreeText)
{
    // Numbers are paired in reading order before sorting. "2 9 1 5 1 4" becomes (2,9), (1,5),
    // (1,4); the sort moves (2,9) to the end and must leave (1,5) ahead of (1,4).
    const struct {
        const char* name;
        std::string text;
        Points expected;
    } cases[] = {
        {"spreadsheet columns", "1.0\t800\r\n1.1\t0\r\n1.2\t3500\r\n", {{1.0, 800}, {1.1, 0}, {1.2, 3500}}},
        {"exponent is part of the number", "1.5E-3 7", {{0.0015, 7}}},
        {"D exponent", "2.5D2 1", {{250, 1}}},
        {"plus sign is part of the number", "+2 5", {{2, 5}}},
        {"lone comma separates", "1 , 2", {{1, 2}}},
        {"decimal comma gives two numbers", "0,9", {{0, 9}}},
        {"heading skipped", "x V\r\n1 2\r\n", {{1, 2}}},
        {"heading with units skipped", "x(A)\tV(cm-1)\n3 4", {{3, 4}}},
        {"odd count: last V is 0", "1 2 3", {{1, 2}, {3, 0}}},
        {"descending comes out ascending", "3 30\n2 20\n1 10", {{1, 10}, {2, 20}, {3, 30}}},
        {"equal x keep their order", "2 9 1 5 1 4", {{1, 5}, {1, 4}, {2, 9}}},
        {"empty", "", {}},
        {"only words", "no numbers here", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointsOf(parseClipboardPoints(c.text)), c.expected);
    }
}

TEST(ParseClipboardPoints, StopsAfter250Pairs)
{
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(i) + "\t" + std::to_string(10 * i) + "\r\n";
    const PointList list = parseClipboardPoints(text);
    // Fatal on a mismatch, because the elements read next are only meaningful if the list really
    // holds 250 points.
    ASSERT_EQ(list.ndata, 250);
    EXPECT_EQ(list.xa[250], 250);
    EXPECT_EQ(list.ya[250], 2500);
}

TEST(ReadClipboardPoints, ReadsTheServicesClipboard)
{
    FakeServices services;
    services.clipboard = "1 2\n0.9 1210.4";
    const PointList list = readClipboardPoints(services);
    EXPECT_EQ(pointsOf(list), (Points{{0.9, 1210.4}, {1, 2}}));

    // An empty clipboard is not an error: it gives a list of 0 points and no message.
    services.clipboard.clear();
    const ListFieldTexts texts = listFieldTexts(readClipboardPoints(services));
    EXPECT_EQ(texts.count, "0");
    EXPECT_EQ(texts.min, ""); // empty: the range fields keep their texts
    EXPECT_EQ(texts.max, "");
    EXPECT_TRUE(services.messages.empty());
}

TEST(Word, CutsOneNumberAtATime)
{
    std::string x = "x V\n1.5E-3\t7, +2 abc 0,9";
    std::string w;
    // A successful call drops the skipped words and the number from the front of x but leaves the
    // separator after it, here the TAB. The call that finds no further number returns false and
    // leaves both strings empty.
    ASSERT_TRUE(word(x, w));
    EXPECT_EQ(w, "1.5E-3");
    EXPECT_EQ(x, "\t7, +2 abc 0,9");
    std::vector<std::string> rest;
    while (word(x, w))
        rest.push_back(w);
    EXPECT_EQ(rest, (std::vector<std::string>{"7", "+2", "0", "9"}));
    EXPECT_EQ(w, "");
    EXPECT_EQ(x, "");
}

// ---- File text ----------------------------------------------------------------------------

// The three-point example in every layout a user's file may have; whatever follows the
// last pair is never looked at.
TEST(ParsePointFile, AcceptsCommonLayouts)
{
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // after it, so "\xBF3" would be read as one escape.
    const std::string layouts[] = {
        "3\n1.2, 3500\n1.0,800\n1.1, 0\n",
        "3\n1.2\n3500\n1.0\n800\n1.1\n0\n",                          // pairs split over lines
        "3\r\n\r\n1.2\t3500\r\n\r\n1.0\t800\r\n1.1\t0\r\n",          // CR LF, TABs, blank lines
        "3 \n 1.2 , 3500\n1.0 ,800\n1.1,0",                          // spaces round commas, no last line end
        "3\n1.2,3500\n1.0,800\n1.1,0\n9,9\ntrailing words \x01\x02", // more pairs than the count
        "\xEF\xBB\xBF" "3\n1.2,3500\n1.0,800\n1.1,0\n",              // UTF-8 byte order mark
        "3.0\n+1.2E0,3.5D3\n1.0,8e2\n1.1,-0\n",                      // other spellings of the numbers
    };
    for (const std::string& text : layouts) {
        SCOPED_TRACE(text);
        const std::optional<PointList> list = parsePointFile(text);
        ASSERT_TRUE(list);
        // The comparison is exact, but -0 equals 0, so the last layout matches as well; its 3.5D3
        // is 3500.
        EXPECT_EQ(pointsOf(*list), (Points{{1.0, 800}, {1.1, 0}, {1.2, 3500}}));
    }
}

TEST(ParsePointFile, RefusesBadCountsAndFields)
{
    // A missing last V is refused here, although clipboard text reads it as 0: count 2 needs four
    // numbers and "1,2\n3" has three.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"fewer pairs than the count", "3\n1,2\n3,4\n"},
        {"last V missing", "2\n1,2\n3"},
        {"count 712", "712\n1,2\n"},
        {"count -1", "-1\n"},
        {"count beyond 16 bits", "40000\n1,2\n"},
        {"count not whole", "3.5\n1,2\n3,4\n5,6\n"},
        {"count not a number", "abc\n1,2\n"},
        {"field not a number", "2\n1,2\nx,4\n"},
        {"number run into a word", "1\n1,2abc\n"},
        {"field beyond double range", "1\n1e999,2\n"},
        {"empty file", ""},
        {"blank file", " \r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parsePointFile(c.text));
    }
}

TEST(ParsePointFile, CountBoundsAccepted)
{
    const std::optional<PointList> empty = parsePointFile("0\n");
    // A count of 0 gives a list without points, which is different from the empty optional of a
    // refused text.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ndata, 0);

    std::string text = "711\n";
    // Written with x descending, so xa[1] is 1 only after sorting; the last point is then (711,
    // 1422).
    for (int i = 711; i >= 1; --i)
        text += std::to_string(i) + "," + std::to_string(2 * i) + "\n";
    const std::optional<PointList> full = parsePointFile(text);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->ndata, 711);
    EXPECT_EQ(full->xa[1], 1);
    EXPECT_EQ(full->ya[711], 1422);
}

// ---- Files on disk ------------------------------------------------------------------------

class AskPointFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and a random number keep test processes running at the same time out of
        // each other's directories.
        m_dir = std::filesystem::temp_directory_path()
                / (std::string("quorin_points_") + info->name() + "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_dir / name;
        // Binary mode keeps line ends and NUL bytes as given. The temporary stream closes at the
        // end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path m_dir;
};

TEST_F(AskPointFile, ReadsTheExampleFile)
{
    FakeServices services;
    // The answer has to be queued before askPointFile prompts for the file name.
    services.answers.push_back(write("three.txt", "3\n1.2, 3500\n1.0,800\n1.1, 0\n"));
    const std::optional<PointList> list = askPointFile(services);

    EXPECT_EQ(services.prompts, (std::vector<Message>{{"ReadPoints", "File Name? "}}));
    EXPECT_TRUE(services.messages.empty());
    ASSERT_TRUE(list);
    EXPECT_EQ(pointsOf(*list), (Points{{1.0, 800}, {1.1, 0}, {1.2, 3500}}));
    const ListFieldTexts texts = listFieldTexts(*list);
    EXPECT_EQ(texts.min, "1");
    EXPECT_EQ(texts.max, "1.2");
    EXPECT_EQ(texts.count, "3");
}

// Anything that is not a readable point-list file gives one "File Error" and no list, so
// the caller keeps the list it had; never a crash or a wait.
TEST_F(AskPointFile, FailuresGiveFileError)
{
    // Split in two because E is a hex digit and would otherwise become part of the escape.
    std::string binary = "\x7f" "ELF";
    // 37 is odd, so the low byte of i * 37 takes all 256 values, NUL and line ends included, in
    // every 256 steps.
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 37) & 0xFF));
    std::vector<std::pair<const char*, std::string>> cases = {
        {"cancel", ""},
        {"missing file", (m_dir / "none.txt").string()},
        {"directory", m_dir.string()},
        {"binary file", write("program.bin", binary)},
        {"count then NUL bytes", write("nul.txt", std::string("2\n") + std::string(64, '\0'))},
        {"fewer pairs than the count", write("short.txt", "3\n1.2, 3500\n1.0,800\n")},
        {"count 712", write("712.txt", "712\n1,2\n")},
    };
#if defined(__unix__) || defined(__APPLE__)
    // Opening a pipe for reading would wait for a writer forever.
    const std::string fifo = (m_dir / "pipe").string();
    // If the pipe cannot be created, its case is left out and the others still run.
    if (::mkfifo(fifo.c_str(), 0600) == 0)
        cases.push_back({"named pipe", fifo});
#endif
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // New services for each case, so the single expected message cannot come from an earlier
        // one.
        FakeServices services;
        services.answers.push_back(path);
        EXPECT_FALSE(askPointFile(services));
        EXPECT_EQ(services.messages, (std::vector<Message>{{"ERROR", "File Error"}}));
    }
}

} // namespace
} // namespace quorin
