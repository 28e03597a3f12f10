// quorin-cli's writes when they fail: a full file system, /dev/full, a read-only folder, a
// reader that has gone. The real program runs under bash; the old -o file must stay byte for
// byte (no temporary file left beside it), and the status and the one line must be the ones
// the README documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_run.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// A folder of its own, on a small tmpfs when the test may mount one (as root), which the
// destructor unmounts.
class Folder {
public:
    Folder(const std::string& name, bool tmpfs)
        : m_path(fs::path(::testing::TempDir()) / ("quorin-write-failure-" + std::to_string(::getpid()) + "-" + name))
    {
        fs::create_directories(m_path);
        if (tmpfs && ::geteuid() == 0)
            m_mounted = shell("mount -t tmpfs -o size=64k tmpfs '" + m_path.string() + "' 2>/dev/null") == 0;
    }
    ~Folder()
    {
        if (m_mounted)
            shell("umount '" + m_path.string() + "'");
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, ec);
        fs::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return m_path; }
    bool mounted() const { return m_mounted; }

    // Read-only: the tmpfs remounted so (which holds for root too), else the folder's
    // permissions, which hold for anyone else. \returns false when neither can be done
    bool makeReadOnly()
    {
        if (m_mounted)
            return shell("mount -o remount,ro '" + m_path.string() + "'") == 0;
        if (::geteuid() == 0)
            return false;
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_exec);
        return true;
    }

    static int shell(const std::string& command) { return std::system(command.c_str()); }

private:
    fs::path m_path;
    bool m_mounted = false;
};

// Runs a bash script with $Q the program and $D the folder; standard error goes to a file
// outside the folder. \returns bash's status (a pipeline's: its failing command's).
test::CliRun runScript(const std::string& script, const fs::path& folder, const std::string& name)
{
    const fs::path base = fs::path(::testing::TempDir()) / ("quorin-write-failure-" + name);
    std::ofstream(base.string() + ".sh") << "Q='" << QUORIN_CLI_PROGRAM << "'\nD='" << folder.string()
                                         << "'\nset -o pipefail\n{\n" << script << "\n} 2>'" << base.string() << ".err'\n";
    const int status = std::system(("bash '" + base.string() + ".sh'").c_str());
    return test::CliRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", readText(base.string() + ".err")};
}

TEST(CliWriteFailure, OldFileStaysAndTheStatusIsTheDocumentedOne)
{
    enum class Setup { Plain, Full, ReadOnly };
    struct Case {
        const char* name;
        Setup setup;
        std::string script;
        int code;
        std::string message; // the line on standard error ($D: the folder); empty: none
    };
    // Large enough for any tmpfs of 64 KB: 400 levels of 400 points as json (one file; csv puts
    // the vectors in a second one).
    const std::string vectors = "\"$Q\" solve --points 400 --xmax 3 --levels all --vectors --format json";
    const Case cases[] = {
        {"full", Setup::Full, vectors + " -o \"$D/res.csv\"", 2,
         "-o $D/res.csv: cannot be written (No space left on device); the old file is unchanged"},
        {"readonly", Setup::ReadOnly, "\"$Q\" solve -o \"$D/res.csv\"", 2,
         "-o $D/res.csv: cannot be written (Read-only file system); the old file is unchanged"},
        {"refused", Setup::Plain, "\"$Q\" solve --points 21 -o \"$D/res.csv\"", 2,
         "--points (21): the number of points must be even"},
        {"devfull-o", Setup::Plain, vectors + " -o /dev/full", 2, "-o /dev/full: cannot be written (No space left on device)"},
        {"devfull-stdout", Setup::Plain, vectors + " >/dev/full", 4,
         "standard output: cannot be written (No space left on device)"},
        // Only the result is written, but the run's warning cannot be: a failed run too.
        {"devfull-stderr", Setup::Plain, "\"$Q\" solve --xmin 1.0 --xmax 1.5 >/dev/null 2>/dev/full", 4, ""},
        // head reads one byte and goes: the program ends at once, quietly, as any Unix tool,
        // even when its caller ignores SIGPIPE (128 + 13).
        {"pipe", Setup::Plain, "trap '' PIPE\n" + vectors + " | head -c 1 >/dev/null", 141, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder(c.name, c.setup != Setup::Plain);
        if (c.setup != Setup::Plain && !folder.mounted() && (c.setup == Setup::Full || ::geteuid() == 0)) {
            std::cout << "[  SKIPPED ] " << c.name << ": no tmpfs can be mounted here\n";
            continue;
        }
        std::string message = c.message;
        if (c.setup == Setup::ReadOnly && !folder.mounted())
            message.replace(message.find("Read-only file system"), 21, "Permission denied");
        for (std::size_t at; (at = message.find("$D")) != std::string::npos;)
            message.replace(at, 2, folder.path().string());

        std::ofstream(folder.path() / "res.csv", std::ios::binary) << "old\n";
        if (c.setup == Setup::ReadOnly) {
            ASSERT_TRUE(folder.makeReadOnly());
        }
        const test::CliRun run = runScript(c.script, folder.path(), c.name);

        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(test::withoutWarnings(run.err), message.empty() ? "" : "quorin-cli: " + message + "\n");
        EXPECT_EQ(readText(folder.path() / "res.csv"), "old\n");
        // Nothing else is left in the folder: no temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

TEST(CliWriteFailure, OutputThatCannotBeWrittenInProcessIsAFailedRun)
{
    // A stream that takes nothing, as runCli sees standard output on a full disk.
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    cli::CliContext context;
    context.outErrno = [] { return 28; }; // ENOSPC
    EXPECT_EQ(cli::runCli({"solve"}, out, err, context), cli::kExitOutput);
    EXPECT_EQ(err.str(), "quorin-cli: standard output: cannot be written (No space left on device)\n");
}

} // namespace
} // namespace quorin
