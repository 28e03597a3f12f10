// Saving over an old file: it is replaced whole or not at all. The failures are real ones: a
// full file system and a read-only one (small tmpfs mounts when running as root), a folder
// without write permission otherwise, and /dev/full.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/atomic_file.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder under the temporary folder, removed (and unmounted) at the end.
class Folder {
public:
    explicit Folder(const std::string& name) : m_path(fs::temp_directory_path() / ("quorin_atomic_" + name))
    {
        cleanUp();
        fs::create_directories(m_path);
    }
    ~Folder() { cleanUp(); }
    const fs::path& path() const { return m_path; }

    // Mounts a tmpfs of the given size on the folder; false when that is not allowed.
    bool mountTmpfs(const std::string& size)
    {
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        return m_mounted;
    }
    bool remountReadOnly()
    {
        return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    void cleanUp()
    {
        if (m_mounted)
            ::umount(m_path.c_str());
        m_mounted = false;
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    fs::path m_path;
    bool m_mounted = false;
};

TEST(AtomicFile, ReplacesTheFileKeepingItsPermissionsAndTheLinkToIt)
{
    Folder folder("replace");
    const fs::path target = folder.path() / "res.csv";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder.path() / "latest.csv";
    fs::create_symlink(target, link);

    EXPECT_EQ(writeFileAtomically(link, std::string(200000, 'n')), "");
    EXPECT_EQ(contents(target), std::string(200000, 'n'));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(AtomicFile, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        const char* what;
        // Makes the folder fail as the case says; false when this machine cannot.
        std::function<bool(Folder&, const fs::path& old)> prepare;
        std::string reason;
    };
    const std::string readOnly = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    const Case cases[] = {
        {"full file system",
         [](Folder& f, const fs::path& old) {
             if (!f.mountTmpfs("64k"))
                 return false;
             std::ofstream(old) << "old results\n";
             return true;
         },
         "No space left on device"},
        {"read-only folder",
         [](Folder& f, const fs::path& old) {
             if (::geteuid() == 0) {
                 if (!f.mountTmpfs("1m"))
                     return false;
                 std::ofstream(old) << "old results\n";
                 return f.remountReadOnly();
             }
             std::ofstream(old) << "old results\n";
             fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_exec);
             return true;
         },
         readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("fail");
        const fs::path old = folder.path() / "res.csv";
        if (!c.prepare(folder, old)) {
            std::cout << "[  SKIPPED ] " << c.what << ": needs root to mount a tmpfs\n";
            continue;
        }
        const std::string error = writeFileAtomically(old, [](std::ostream& out) {
            for (int i = 0; i < 1000; ++i)
                out << std::string(1000, 'x') << '\n';
        });
        EXPECT_EQ(error, old.string() + ": cannot be written (" + c.reason + "); the old file is unchanged");
        EXPECT_EQ(contents(old), "old results\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

TEST(AtomicFile, ADeviceIsWrittenInPlaceAndItsErrorsReported)
{
    EXPECT_EQ(writeFileAtomically("/dev/full", "x"), "/dev/full: cannot be written (No space left on device)");
    EXPECT_EQ(writeFileAtomically("/dev/null", "x"), "");
}

// A descriptor named through /proc (/dev/stdout is /proc/self/fd/1) stands for whatever file
// the shell opened, at the place its redirection has got to: replacing the file behind it
// would lose what the caller wrote before and after ({ echo header; ... -o /dev/stdout; echo
// footer; } > f), and with >> a whole log.
TEST(AtomicFile, AnOpenDescriptorIsWrittenWhereItStandsNotReplaced)
{
    Folder folder("descriptor");
    for (const int flags : {O_TRUNC, O_APPEND}) {
        SCOPED_TRACE(flags == O_TRUNC ? "> file" : ">> file");
        const fs::path file = folder.path() / "g.txt";
        std::ofstream(file) << "log\n";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | flags, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "header\n", 7), 7);
        EXPECT_EQ(writeFileAtomically("/dev/fd/" + std::to_string(fd), "levels\n"), "");
        ASSERT_EQ(::write(fd, "footer\n", 7), 7);
        ::close(fd);
        EXPECT_EQ(contents(file), std::string(flags == O_APPEND ? "log\n" : "") + "header\nlevels\nfooter\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

// A link that names nothing, or a loop of links, would otherwise be replaced by a new regular
// file: refused, the link left as it was.
TEST(AtomicFile, ADanglingLinkOrALoopIsRefused)
{
    Folder folder("links");
    const fs::path dangling = folder.path() / "dangling";
    fs::create_symlink("missing.csv", dangling);
    const fs::path loop = folder.path() / "loop";
    fs::create_symlink("loop2", loop);
    fs::create_symlink("loop", folder.path() / "loop2");
    const struct {
        fs::path link;
        std::string error;
    } cases[] = {
        {dangling, dangling.string() + ": is a symbolic link to missing.csv, which does not exist; give the file itself, or remove the link"},
        {loop, loop.string() + ": is a loop of symbolic links; give the file itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.string());
        EXPECT_EQ(writeFileAtomically(c.link, "levels\n"), c.error);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link)));
    }
    EXPECT_FALSE(fs::exists(folder.path() / "missing.csv"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

// The temporary name adds 18 bytes to the target's: a name the folder takes must not fail
// for that (238 to 255 bytes did).
TEST(AtomicFile, ANameOfUpTo255BytesIsWritten)
{
    Folder folder("long_names");
    for (const std::size_t length : {237u, 238u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path target = folder.path() / std::string(length, 'n');
        EXPECT_EQ(writeFileAtomically(target, "new\n"), "");
        EXPECT_EQ(contents(target), "new\n");
        EXPECT_EQ(writeFileAtomically(target, "newer\n"), "");
        EXPECT_EQ(contents(target), "newer\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 4);
}

} // namespace
} // namespace quorin
