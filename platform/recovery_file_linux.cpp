/*
 * Keeps journals, notes and file copies through plain POSIX descriptors. A journal's descriptor
 * carries an exclusive flock from Create or Adopt until the destructor closes it, and the kernel
 * drops the lock when the process dies; IsJournalHeld probes that same lock. Append hands bytes to
 * the kernel, and Sync must follow where they have to survive a power cut. FileCopy holds both
 * descriptors between steps, their file offsets being its only record of progress.
 */
#include "platform/recovery_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform {
namespace {

// `error` is a parameter because a cleanup call such as close may overwrite errno before the
// message is built.
[[noreturn]] void FailWith(const std::string& path, std::string_view what, int error) {
    throw std::runtime_error(path + ": " + std::string(what) + ": " + std::strerror(error));
}

}  // namespace

std::unique_ptr<JournalFile> JournalFile::Create(const std::string& path) {
    // O_EXCL makes an existing path an error, so a journal left by another process is never taken
    // for a new one.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        FailWith(path, "cannot create the recovery file", errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        FailWith(path, "cannot lock the recovery file", error);
    }
    return std::unique_ptr<JournalFile>(new JournalFile(path, fd));
}

// O_APPEND puts new bytes after those the journal already has. A file that cannot be opened
// throws.
std::unique_ptr<JournalFile> JournalFile::Adopt(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        FailWith(path, "cannot open the recovery file", errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<JournalFile>(new JournalFile(path, fd));
}

JournalFile::~JournalFile() {
    ::close(fd_);
}

void JournalFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWith(path_, "cannot write the recovery file", errno);
        }
        // A short write is no failure: with 60 of 100 bytes taken, the next round writes the other
        // 40.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void JournalFile::Sync() {
    // EINVAL means that this kind of file cannot be synced, which is accepted.
    if (::fdatasync(fd_) != 0 && errno != EINVAL) {
        FailWith(path_, "cannot write the recovery file", errno);
    }
}

std::string JournalFile::ReadAll() const {
    std::string bytes;
    char block[65536];
    for (off_t at = 0;;) {
        // Reading at an explicit offset starts from the first byte whatever was appended before,
        // and leaves the descriptor's own offset alone.
        const ssize_t got = ::pread(fd_, block, sizeof block, at);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWith(path_, "cannot read the recovery file", errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(block, static_cast<std::size_t>(got));
        at += got;
    }
}

bool IsJournalHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A free lock is taken here for a moment and given back by the close. The lock belongs to the
    // open file, not the process, so a journal this process holds counts as held too.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void MakePrivateDirectory(const std::string& path) {
    // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b". A
    // directory already there keeps its mode.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            FailWith(part, "cannot make the directory", errno);
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        FailWith(path, "cannot remove the file", errno);
    }
}

void WriteNote(const std::string& path, std::string_view bytes) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        FailWith(path, "cannot write the file", errno);
    }
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size())) {
        // A short write sets no errno, so EIO stands in for it.
        FailWith(path, "cannot write the file", written < 0 ? error : EIO);
    }
}

FileCopy::FileCopy(const std::string& source, const std::string& target) : target_(target) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe.
    from_ = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from_ < 0) {
        FailWith(source, "cannot open the file", errno);
    }
    to_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (to_ < 0) {
        // No destructor runs for an object whose constructor throws, so the source is closed here.
        const int error = errno;
        ::close(from_);
        FailWith(target, "cannot create the file", error);
    }
}

FileCopy::~FileCopy() {
    ::close(from_);
    ::close(to_);
}

bool FileCopy::Step(std::size_t bytes) {
    while (bytes > 0) {
        // The kernel copies without passing the bytes through the program, or shares the blocks
        // where the file system can.
        ssize_t copied = ::copy_file_range(from_, nullptr, to_, nullptr, bytes, 0);
        // Both ways of copying advance the same file offsets, so the fallback goes on exactly
        // where the kernel's copying stopped.
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL)) {
            char block[65536];
            copied = ::read(from_, block, std::min(sizeof block, bytes));
            if (copied > 0 && ::write(to_, block, static_cast<std::size_t>(copied)) != copied) {
                copied = -1;
            }
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWith(target_, "cannot copy the file", errno);
        }
        // Only a read at the end of the source finishes the copy: for 100 bytes, Step(100) returns
        // false and the next call flushes and returns true.
        if (copied == 0) {
            if (::fdatasync(to_) != 0 && errno != EINVAL) {
                FailWith(target_, "cannot write the file", errno);
            }
            return true;
        }
        bytes -= static_cast<std::size_t>(copied);
    }
    return false;
}

}  // namespace platform
