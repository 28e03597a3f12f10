#pragma once
// Where quorin-cli's output goes, written so that nothing is lost unseen: the process's
// standard output and error as streams that keep the cause of a failed write, and the
// result of a command, which goes to the -o file (replaced only once it is whole) or to
// standard output, checked and flushed.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "text/atomic_file.h"

namespace quorin::cli {

/// An output stream over a file descriptor (1 or 2) that keeps the errno of its first failed
/// write; after a failure the stream's badbit is set and nothing more is written.
class DescriptorStream : public std::ostream {
public:
    explicit DescriptorStream(int fd);
    ~DescriptorStream() override;
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    /// errno of the first failed write (EPIPE, ENOSPC, ...), 0 while every write succeeded.
    int error() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

/// The one sentence of an output that could not be written, e.g. "standard output: cannot
/// be written (No space left on device)"; without a known cause just "cannot be written".
std::string outputFailure(const std::string& name, int errorNumber);

/**
 * The result of a command: the -o file when a path is given, else standard output. The file
 * is opened (as a temporary file beside it) on the first call of stream() and replaces the
 * old one only in finish(); a run that ends before, by a refusal or a failure, leaves the old
 * file byte for byte. Standard output is written as the command writes, and flushed and
 * checked in finish().
 */
class ResultOutput {
public:
    /// \param[in] outErrno : the errno of out's first failed write, when known (may be empty)
    ResultOutput(std::ostream& out, std::optional<std::string> path, std::function<int()> outErrno = {});

    /// The stream to write the result to.
    /// \throws CliFailure (kExitBadInput) when the -o file cannot be created
    std::ostream& stream();

    /// Completes the output: commits the -o file, or flushes standard output.
    /// \throws CliFailure: kExitBadInput naming the -o file and why it could not be written
    ///         (the old file unchanged), kExitOutput when standard output could not be written
    ///         (with no sentence when the reader of a pipe has gone, EPIPE)
    void finish();

private:
    std::ostream& m_out;
    std::optional<std::string> m_path;
    std::function<int()> m_outErrno;
    std::unique_ptr<AtomicFile> m_file;
};

} // namespace quorin::cli
