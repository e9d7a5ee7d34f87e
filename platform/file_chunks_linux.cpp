#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/file_chunks.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

}  // namespace

FileChunks::FileChunks(const std::string& path) : path_(path) {
    // Opening without blocking: a pipe would otherwise wait here for a writer that never comes.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        Fail(path, std::string("cannot open the file: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        Fail(path, std::string("cannot look at the file: ") + std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        Fail(path, S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileChunks::~FileChunks() {
    ::close(fd_);
}

std::size_t FileChunks::Read(char* buffer, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got = ::read(fd_, buffer + have, size - have);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path_, std::string("cannot read the file: ") + std::strerror(errno));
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
        Fail(path_, std::string("cannot read the file again: ") + std::strerror(errno));
    }
}

}  // namespace platform
