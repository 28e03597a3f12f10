#include "cli/output_streams.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "cli/exit_codes.h"

namespace quorin::cli {

// A buffer over a file descriptor that keeps the first write error (the stream's state bits
// alone would lose its cause) and writes nothing after it.
class DescriptorStream::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : m_fd(fd) { setp(m_data.data(), m_data.data() + m_data.size()); }

    int error() const { return m_error; }

protected:
    int_type overflow(int_type c) override
    {
        if (drain() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() == 0 ? 0 : -1; }

private:
    int m_fd;
    int m_error = 0;
    std::array<char, 1 << 16> m_data{};

    // Writes out what is buffered, resuming after signals. \returns 0 or the first errno.
    int drain()
    {
        const char* data = pbase();
        std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        while (m_error == 0 && size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                break;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        setp(m_data.data(), m_data.data() + m_data.size());
        return m_error;
    }
};

DescriptorStream::DescriptorStream(int fd) : std::ostream(nullptr), m_buffer(std::make_unique<Buffer>(fd))
{
    rdbuf(m_buffer.get());
}

DescriptorStream::~DescriptorStream()
{
    if (good())
        flush();
}

int DescriptorStream::error() const { return m_buffer->error(); }

std::string outputFailure(const std::string& name, int errorNumber)
{
    return name + ": cannot be written" + (errorNumber != 0 ? " (" + std::string(std::strerror(errorNumber)) + ")" : "");
}

ResultOutput::ResultOutput(std::ostream& out, std::optional<std::string> path, std::function<int()> outErrno)
    : m_out(out), m_path(std::move(path)), m_outErrno(std::move(outErrno))
{
}

std::ostream& ResultOutput::stream()
{
    if (!m_path)
        return m_out;
    if (!m_file) {
        auto file = std::make_unique<AtomicFile>(*m_path);
        std::string error;
        if (!file->open(error))
            throw CliFailure{kExitBadInput, "-o " + error};
        m_file = std::move(file);
    }
    return m_file->stream();
}

void ResultOutput::finish()
{
    if (m_path) {
        stream(); // an empty result still makes the file
        std::string error;
        const bool written = m_file->commit(error);
        m_file.reset();
        if (!written)
            throw CliFailure{kExitBadInput, "-o " + error};
        return;
    }
    if (m_out.flush())
        return;
    const int cause = m_outErrno ? m_outErrno() : 0;
    // The reader of a pipe has gone (head -1): nothing is wrong that the user should hear of.
    if (cause == EPIPE)
        throw CliFailure{kExitOutput, std::string()};
    throw CliFailure{kExitOutput, outputFailure("standard output", cause)};
}

} // namespace quorin::cli
