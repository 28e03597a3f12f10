#pragma once
// Saving a file so that a failure never costs the user the old one: everything is written to
// a temporary file beside the target, flushed to the disk, and only then renamed over it.
// A rename within one folder replaces the file in one step, so a reader (or a crash) sees
// either the whole old file or the whole new one.
#include <filesystem>
#include <functional>
#include <ostream>
#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace quorin {

/// A stream buffer over a file descriptor that keeps the errno of the first failed write (the
/// stream's state bits alone lose its cause) and writes nothing after it; writes resume after
/// signals. The descriptor stays the caller's.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);

    /// The errno of the first failed write, or 0.
    int error() const { return m_error; }

    /// Writes out what is buffered. \returns 0 or the errno of the first failure.
    int drain();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    int m_fd;
    int m_error = 0;
    std::array<char, 1 << 16> m_data{};
};

/**
 * Writes a file completely or not at all. The text goes to a temporary file in the target's
 * folder (".<name>.<random>.tmp"); commit() flushes it, syncs it to the disk, closes it and
 * renames it over the target, which keeps the old file's permissions (a new file gets the
 * usual ones, 0666 less the umask). When anything fails, or the object is destroyed without
 * a successful commit(), the temporary file is removed and the target is left byte for byte
 * as it was.
 *
 * A target that exists and is not a regular file (a terminal, a pipe, /dev/null, /dev/full)
 * cannot be replaced: it is written to directly, and every write error is still reported. So
 * is an open descriptor named through /proc (/dev/stdout, /dev/fd/N): this process's own is
 * shared with its offset, so the text goes where a shell redirection has got to, whatever
 * file stands behind it. A symbolic link is followed: the file it points to is replaced, the
 * link stays. A link that names nothing, or a loop of links, is refused.
 *
 * The temporary name is shortened when needed, so every name the folder takes can be written.
 *
 * Failures are one sentence that starts with the target's name and says why, e.g.
 * "res.csv: cannot be written (No space left on device); the old file is unchanged".
 */
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file. \returns false with the sentence in error on failure.
    bool open(std::string& error);
    /// The stream to write to, valid after a successful open() until commit(). A write that
    /// fails sets the stream's badbit; the cause is reported by commit().
    std::ostream& stream();
    /// Flushes, syncs, closes and renames. \returns false with the sentence in error when any
    /// step (or an earlier write) failed; the target is then unchanged.
    bool commit(std::string& error);

private:
    class Buffer;
    std::filesystem::path m_target;  ///< the file to replace (a link resolved)
    std::string m_name;              ///< the name as given, for messages
    std::filesystem::path m_temp;    ///< the temporary file; empty when writing in place
    bool m_existed = false;          ///< the target was there before
    bool m_inPlace = false;          ///< the target is not a regular file: written directly
    int m_fd = -1;
    Buffer* m_buffer = nullptr;
    std::ostream* m_stream = nullptr;

    std::string failure(int errorNumber) const;
    void discard();
};

/**
 * Writes text to the file at path through AtomicFile.
 * \returns empty text on success, else the one-sentence reason; the old file is then unchanged
 */
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view text);

/**
 * Writes the file at path through AtomicFile, the content coming from fill, which writes to
 * the stream it is given (so large outputs never have to be held in memory).
 * \returns empty text on success, else the one-sentence reason
 */
std::string writeFileAtomically(const std::filesystem::path& path, const std::function<void(std::ostream&)>& fill);

} // namespace quorin
