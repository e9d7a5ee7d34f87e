#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reading and writing whole files by their names as the system spells them (bytes). Failures
// throw std::runtime_error naming the file and the reason.
namespace platform {

// Reads a regular file whole. Anything else (a directory, a pipe, a device) is refused before a
// byte is read, so that a hostile name can neither block the program nor feed it without end;
// so is a file of more than `limit` bytes.
std::string ReadRegularFile(const std::string& path, std::size_t limit);

// Makes `bytes` the contents of `path`, so that a failure at any point leaves the file as it was,
// byte for byte. A symbolic link is written through to its target. The file is replaced through
// a temporary file and a rename only where the new file can be the same file to its users: same
// owner and group, the mode that writing would leave, one name, a directory that takes the
// rename. Otherwise it is written in place, after keeping a copy of its contents that is put
// back when the write fails. Every write, the flush to the disk and the rename are checked.
void WriteFileSafely(const std::string& path, std::string_view bytes);

// What a file is at one moment: when none of it changed, its contents did not either.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a name leads to; `exists` is false for a missing file.
FileStamp StampOf(const std::string& path);

}  // namespace platform
