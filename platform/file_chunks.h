#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/safe_file.h"

// A regular file read piece by piece, so that a large file passes through a decoder without being
// held twice. The same refusals as a whole read: anything but a regular file before a byte is
// read. Failures throw std::runtime_error naming the file and the reason.
namespace platform {

class FileChunks {
public:
    explicit FileChunks(const std::string& path);
    ~FileChunks();
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `size` bytes into `buffer`; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size);
    // Back to the first byte.
    void Rewind();
    // The file as it was when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // Whether the file is still as it was when it was opened, so that what was read is the
    // whole of one version of it.
    bool Unchanged() const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    FileStamp stamp_;
};

}  // namespace platform
