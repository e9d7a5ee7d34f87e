/*
 * Opens a file once and does everything else through that descriptor, so that the type check, the
 * reads and the later comparison concern the same file even if its path comes to name another. The
 * stamp taken at opening is what Unchanged holds a fresh one against. Read and Rewind share the
 * descriptor's offset, so a second pass has to start with Rewind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include "platform/file_chunks.h"
#include "platform/file_error.h"
#include "platform/file_stamp_linux.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, FileFault fault) {
    throw FileError(path + ": " + what, fault);
}

[[noreturn]] void FailWithError(const std::string& path, const std::string& what, int error) {
    const std::string system_message = std::strerror(error);
    throw FileError(path + ": " + what + ": " + system_message, FaultOfError(error),
                    system_message);
}

}  // namespace

FileChunks::FileChunks(const std::string& path) : path_(path) {
    // Opening without blocking: a pipe would otherwise wait here for a writer that never comes.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        FailWithError(path, "cannot open the file", errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // Saved first, since close may overwrite errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed by hand here and below.
        const int error = errno;
        ::close(fd_);
        FailWithError(path, "cannot look at the file", error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        Fail(path, S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file",
             FileFault::kNotRegular);
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    stamp_ = StampOfInfo(info);
}

FileChunks::~FileChunks() {
    ::close(fd_);
}

std::size_t FileChunks::Read(char* buffer, std::size_t size) {
    std::size_t have = 0;
    // One read may bring less than was asked, so a short count from here means the end of the
    // file: with 10 bytes left and a size of 16, this returns 10 and the next call 0.
    while (have < size) {
        const ssize_t got = ::read(fd_, buffer + have, size - have);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWithError(path_, "cannot read the file", errno);
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    return have;
}

void FileChunks::Rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        FailWithError(path_, "cannot read the file again", errno);
    }
}

bool FileChunks::Unchanged() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        FailWithError(path_, "cannot look at the file", errno);
    }
    return StampOfInfo(info) == stamp_;
}

}  // namespace platform
