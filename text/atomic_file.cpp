#include "text/atomic_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <system_error>

#include <fcntl.h>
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
    std::string text = m_target.string() + ": cannot be written (" + std::strerror(errorNumber) + ")";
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

bool AtomicFile::open(std::string& error)
{
    discard();
    error.clear();
    if (m_target.empty()) {
        error = "no file name given";
        return false;
    }
    struct stat old {};
    m_existed = ::stat(m_target.c_str(), &old) == 0;
    m_inPlace = m_existed && !S_ISREG(old.st_mode);
    // A link to a file is followed, so that the file it names is replaced and the link stays
    // a link. (A link to a pipe or a terminal, /dev/stdout, is written in place as it is.)
    std::error_code ec;
    if (!m_inPlace && std::filesystem::is_symlink(std::filesystem::symlink_status(m_target, ec))) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }
    if (m_existed && S_ISDIR(old.st_mode)) {
        error = m_target.string() + ": is a folder, not a file";
        return false;
    }

    if (m_inPlace) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_TRUNC);
        if (m_fd < 0) {
            error = failure(errno);
            return false;
        }
    } else {
        const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
        std::random_device seed;
        std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                          static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            const std::filesystem::path temp = folder / ("." + m_target.filename().string() + suffix);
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
