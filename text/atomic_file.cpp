#include "text/atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <system_error>

#include <climits>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin {

namespace {

// Writes all of data to fd, resuming after signals. \returns 0 or the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : m_fd(fd) { setp(m_data.data(), m_data.data() + m_data.size()); }

int DescriptorBuffer::drain()
{
    if (m_error == 0 && pptr() > pbase())
        m_error = writeAll(m_fd, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_data.data(), m_data.data() + m_data.size());
    return m_error;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c)
{
    if (drain() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return drain() == 0 ? 0 : -1; }

class AtomicFile::Buffer : public DescriptorBuffer {
public:
    using DescriptorBuffer::DescriptorBuffer;
};

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { discard(); }

std::string AtomicFile::failure(int errorNumber) const
{
    std::string text = (m_name.empty() ? m_target.string() : m_name) + ": cannot be written (" + std::strerror(errorNumber) + ")";
    if (m_existed && !m_inPlace)
        text += "; the old file is unchanged";
    return text;
}

void AtomicFile::discard()
{
    delete m_stream;
    m_stream = nullptr;
    delete m_buffer;
    m_buffer = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

namespace {

constexpr long kProcSuperMagic = 0x9fa0; // statfs f_type of /proc
constexpr int kMaxLinks = 40;           // as the kernel's own limit on a chain of links

// The descriptor of this process that a /proc file-descriptor link names (/dev/stdout is
// /proc/self/fd/1), or -1 when link is none of ours.
int ownDescriptor(const std::filesystem::path& link)
{
    char folder[PATH_MAX];
    if (!::realpath(link.parent_path().c_str(), folder))
        return -1;
    const std::filesystem::path fdFolder(folder);
    if (fdFolder.filename() != "fd")
        return -1;
    // /proc/<pid>/fd, or /proc/<pid>/task/<tid>/fd for a thread's own view.
    std::filesystem::path owner = fdFolder.parent_path();
    if (owner.parent_path().filename() == "task")
        owner = owner.parent_path().parent_path();
    if (owner.filename() != std::to_string(::getpid()))
        return -1;
    const std::string number = link.filename().string();
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(number);
}

// True when path lies in a /proc file system: its links are the kernel's views of open
// descriptors, not names of files.
bool inProc(const std::filesystem::path& path)
{
    struct statfs fs {};
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return ::statfs(folder.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kProcSuperMagic;
}

// The temporary name beside target: ".<name>.<12 hex digits>.tmp", the name shortened when
// the whole would exceed the longest name the folder takes (a target of 238 to 255 bytes).
std::string temporaryName(const std::filesystem::path& folder, const std::string& name, std::uint64_t random)
{
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : 255) - 1 - std::strlen(suffix);
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 sequence
    return "." + name.substr(0, keep) + suffix;
}

} // namespace

bool AtomicFile::open(std::string& error)
{
    discard();
    error.clear();
    if (m_target.empty()) {
        error = "no file name given";
        return false;
    }
    const std::string given = m_target.string();
    m_name = given;
    // Follow the chain of links to what it names. A link to a file is followed so that the
    // file it names is replaced and the link stays a link; a link that names nothing, or a
    // loop of links, is refused: a new file there would silently replace the link. A link
    // into /proc (/dev/stdout, /dev/fd/N) is an open descriptor, written in place as it is.
    std::filesystem::path path = m_target;
    bool descriptorLink = false;
    std::string linkText; // what the last link followed says, as it says it
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0) {
            if (errno == ENOENT && hops > 0) {
                error = given + ": is a symbolic link to " + linkText +
                        ", which does not exist; give the file itself, or remove the link";
                return false;
            }
            break; // a new name, or a folder on the way that open() will report
        }
        if (!S_ISLNK(link.st_mode))
            break;
        if (inProc(path)) {
            descriptorLink = true;
            break;
        }
        if (hops == kMaxLinks) {
            error = given + ": is a loop of symbolic links; give the file itself";
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            break;
        linkText.assign(target, static_cast<std::size_t>(n));
        const std::filesystem::path next(linkText);
        path = next.is_absolute() ? next : (path.has_parent_path() ? path.parent_path() : ".") / next;
    }

    struct stat old {};
    m_existed = ::stat(path.c_str(), &old) == 0;
    m_inPlace = descriptorLink || (m_existed && !S_ISREG(old.st_mode));
    m_target = path;
    if (m_existed && S_ISDIR(old.st_mode)) {
        error = given + ": is a folder, not a file";
        return false;
    }

    if (descriptorLink) {
        // One of this process's own descriptors is shared, offset and all, so that the text
        // lands where the shell's redirection has got to ({ echo a; quorin-cli -o
        // /dev/stdout; } > f keeps "a"). Another process's descriptor that is a regular file
        // is appended to, never truncated.
        const int own = ownDescriptor(path);
        m_fd = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 3)
                        : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(old.st_mode) ? O_APPEND : 0));
        if (m_fd < 0) {
            error = given + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
    } else if (m_inPlace) {
        // A device or a pipe: nothing to truncate, and nothing to replace.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0) {
            error = given + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
    } else {
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        std::random_device seed;
        std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
        const std::string name = path.filename().string();
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const std::filesystem::path temp = folder / temporaryName(folder, name, random());
            // 0666 less the umask for a new file, as any program creating it would get.
            m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (m_fd >= 0)
                m_temp = temp;
            else if (errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            error = failure(errno);
            return false;
        }
        if (m_existed)
            ::fchmod(m_fd, old.st_mode & 07777);
    }
    m_buffer = new Buffer(m_fd);
    m_stream = new std::ostream(m_buffer);
    return true;
}

std::ostream& AtomicFile::stream() { return *m_stream; }

bool AtomicFile::commit(std::string& error)
{
    error.clear();
    if (m_fd < 0) {
        error = m_target.string() + ": cannot be written (the file was not opened)";
        return false;
    }
    int err = m_buffer->drain();
    // A terminal or a pipe cannot be synced (EINVAL, EROFS); that is no failure of the write.
    if (err == 0 && ::fsync(m_fd) != 0 && !m_inPlace)
        err = errno;
    if (::close(m_fd) != 0 && err == 0 && errno != EINTR)
        err = errno;
    m_fd = -1;
    if (err == 0 && !m_inPlace && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        error = failure(err);
        discard();
        return false;
    }
    if (!m_inPlace) {
        m_temp.clear();
        // The rename itself is made durable by syncing the folder; a failure here loses
        // nothing the user could act on, so it is not reported.
        const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    discard();
    return true;
}

std::string writeFileAtomically(const std::filesystem::path& path, const std::function<void(std::ostream&)>& fill)
{
    AtomicFile file(path);
    std::string error;
    if (!file.open(error))
        return error;
    fill(file.stream());
    if (!file.commit(error))
        return error;
    return {};
}

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view text)
{
    return writeFileAtomically(path, [&](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

} // namespace quorin
