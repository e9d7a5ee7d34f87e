#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

// A regular file mapped into memory for reading, followed by zero bytes: a scanner that reads a
// little past the end of its text takes the file where it lies, with no copy into a buffer of
// its own. A file cut short by another program while it is mapped ends the process (SIGBUS).
namespace platform {

class MappedFile {
public:
    // The zero bytes that follow the file's bytes, at the least.
    static constexpr std::size_t kZeroTail = 4096;

    // Maps the regular file open as `file`, from which nothing has been read yet. Nothing when it
    // is no regular file, is empty or larger than `most` bytes, or cannot be mapped with address
    // space to spare for the work on it: the caller reads it instead.
    static std::unique_ptr<MappedFile> Map(std::FILE* file, std::size_t most);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {base_, size_}; }

    // The bytes before `offset` are not read again: the memory they were read into goes back to
    // the system, so that a long pass over the file keeps only what is ahead of it.
    void Release(std::size_t offset);

private:
    MappedFile(char* base, std::size_t size, std::size_t reserved);

    char* base_;
    std::size_t size_;
    // The address space taken: the file's pages and the zero pages after them.
    std::size_t reserved_;
    std::size_t released_ = 0;
};

}  // namespace platform
