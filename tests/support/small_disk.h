#pragma once
// A small file system of a test's own, for the faults of a disk: a tmpfs of 64 kB mounted on
// a folder, which can be filled up or made read-only. Only root may mount (and a sandbox may
// forbid it even then); without the mount, mounted() is false and the callers leave out the
// cases that need it.
#include <sys/mount.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

namespace quorin::test {

class SmallDisk {
public:
    /// Mounts the disk on folder, which must exist and be empty.
    explicit SmallDisk(std::string folder) : m_folder(std::move(folder))
    {
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    /// Fills what is left of the disk with a file named "filler" (not a byte is left over).
    void fill() const
    {
        const int fd = ::open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return;
        const std::array<char, 512> zeros{};
        while (::write(fd, zeros.data(), zeros.size()) > 0) {
        }
        while (::write(fd, zeros.data(), 1) > 0) {
        }
        ::close(fd);
    }

    /// Mounts the disk again read-only. \returns false when that was refused
    bool makeReadOnly() const
    {
        return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace quorin::test
