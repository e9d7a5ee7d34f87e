#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Reading and writing whole files by their names as the system spells them (bytes). Failures
// throw FileError (platform/file_error.h) naming the file and the reason.
namespace platform {

// Reads a regular file whole. Anything else (a directory, a pipe, a device) is refused before a
// byte is read, so that a hostile name can neither block the program nor feed it without end;
// so is a file of more than `limit` bytes.
std::string ReadRegularFile(const std::string& path, std::size_t limit);

// How a file is written.
struct WriteOptions {
    // A file made anew is readable by its owner alone (settings, pages of the user's text).
    bool private_file = false;
    // Runs just before the file is overwritten where it is: a crash from then on can leave the
    // file cut, so whatever must survive that has to be on the disk when this returns.
    std::function<void()> before_in_place;
};

// Makes `bytes` the contents of `path`, so that a failure at any point leaves the file as it was,
// byte for byte. A symbolic link is followed by the kernel, with its protections (a link it
// would refuse to follow is refused), and the file is written beside what it opened. The file is
// replaced through a temporary file and a rename where the new file can be the same file to its
// users: same owner and group, the mode that writing would leave, the same extended attributes
// and access list, one name, a directory that takes the rename. Otherwise it is written in place,
// after keeping a copy of its contents that is put back when the write fails. Temporaries that a
// killed save of the same file left behind are removed. Every write, the flush to the disk and
// the rename are checked.
void WriteFileSafely(const std::string& path, std::string_view bytes,
                     const WriteOptions& options = {});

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
