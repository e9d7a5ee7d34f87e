#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/mapped_file.h"

namespace platform {
namespace {

// What is given back at a time: one system call per this much of a pass.
constexpr std::size_t kReleaseStep = 1 << 20;
// The address space left free beside the map at the least: enough for the threads that write a
// long page (their stacks take 8 MiB each) and their buffers.
constexpr std::size_t kSpareRoom = 64 << 20;

std::size_t PageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Map(std::FILE* file, std::size_t most) {
    const int fd = ::fileno(file);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<std::size_t>(info.st_size) > most || std::ftell(file) != 0) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t page = PageSize();
    // Zero pages reserved first, the file mapped over their start: the rest of the file's last
    // page and the page after it read as zeros, whatever the file's size.
    const std::size_t tail = std::max(page, kZeroTail);
    const std::size_t reserved = (size + page - 1) / page * page + tail;
    // Taken with room to spare, then given back: a file that would leave the process too little
    // address space (under a limit) for the work on it is read instead.
    void* zeros =
        ::mmap(nullptr, reserved + kSpareRoom, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zeros == MAP_FAILED) {
        return nullptr;
    }
    ::munmap(static_cast<char*>(zeros) + reserved, kSpareRoom);
    void* mapped = ::mmap(zeros, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::munmap(zeros, reserved);
        return nullptr;
    }
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<char*>(mapped), size, reserved));
}

MappedFile::MappedFile(char* base, std::size_t size, std::size_t reserved)
    : base_(base), size_(size), reserved_(reserved) {}

MappedFile::~MappedFile() {
    ::munmap(base_, reserved_);
}

void MappedFile::Release(std::size_t offset) {
    const std::size_t end = std::min(offset, size_) / PageSize() * PageSize();
    if (end < released_ + kReleaseStep) {
        return;
    }
    ::madvise(base_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

}  // namespace platform
