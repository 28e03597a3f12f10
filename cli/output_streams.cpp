#include "cli/output_streams.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "cli/exit_codes.h"

namespace quorin::cli {

// Standard output and error keep the errno of their first failed write.
class DescriptorStream::Buffer : public DescriptorBuffer {
public:
    using DescriptorBuffer::DescriptorBuffer;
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
