#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <stdexcept>

#include "platform/safe_file.h"

namespace platform {
namespace {

// Links followed before the name is taken to loop, as the kernel counts them.
constexpr int kMaxLinkHops = 40;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

// `what` is a view so that passing it allocates nothing that could change errno first.
[[noreturn]] void FailWith(const std::string& path, std::string_view what, int error) {
    Fail(path, std::string(what) + ": " + std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports what the close said: a file system may report a lost write only
    // here.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a chain of symbolic links ends at, which need not exist yet.
std::string ResolveLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) {
                return path;
            }
            FailWith(path, "cannot follow the name", errno);
        }
        if (static_cast<std::size_t>(length) == sizeof target) {
            FailWith(path, "cannot follow the name", ENAMETOOLONG);
        }
        const std::string next(target, static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : DirectoryOf(path) + "/" + next;
    }
    FailWith(path, "cannot follow the name", ELOOP);
}

// Writes all of `bytes` at `offset`; 0 or the error that stopped it.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return 0;
}

int SyncData(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Reads from `fd` to its end, failing beyond `limit` bytes.
std::string ReadToEnd(int fd, const std::string& path, std::size_t expected, std::size_t limit) {
    std::string bytes;
    bytes.resize(expected < limit ? expected + 1 : limit + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > limit) {
                Fail(path, "the file is larger than " + std::to_string(limit) + " bytes");
            }
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWith(path, "cannot read the file", errno);
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    if (have > limit) {
        Fail(path, "the file is larger than " + std::to_string(limit) + " bytes");
    }
    bytes.resize(have);
    return bytes;
}

// The mode bits the file would have after a write in place: the kernel drops set-user-ID, and
// set-group-ID where the group may execute, when an unprivileged process writes.
mode_t ModeAfterWrite(mode_t mode) {
    mode &= 07777;
    if (::geteuid() != 0) {
        mode &= ~static_cast<mode_t>(S_ISUID);
        if ((mode & S_IXGRP) != 0) {
            mode &= ~static_cast<mode_t>(S_ISGID);
        }
    }
    return mode;
}

std::string TemporaryName(const std::string& directory) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string name = directory + "/.orv";
    for (int i = 0; i < 8; ++i) {
        name += kLetters[device() % (sizeof kLetters - 1)];
    }
    return name;
}

enum class Replaced { Done, KeepsNotIdentity };

// Writes a new file beside `path` and renames it over `path`. `old` is the file being replaced,
// or null for a new file. Returns KeepsNotIdentity, with nothing changed, where the new file
// could not be made the same as the old to its users.
Replaced Replace(const std::string& path, std::string_view bytes, const struct stat* old) {
    const std::string directory = DirectoryOf(path);
    std::string temporary;
    int fd = -1;
    // A new file is created with the default mode, as the directory and umask give it; a
    // replacement shows nobody its contents before it has the old file's owner and mode.
    const mode_t create_mode = old == nullptr ? 0666 : 0600;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(directory);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        const int error = errno;
        if (old != nullptr && (error == EACCES || error == EPERM)) {
            return Replaced::KeepsNotIdentity;
        }
        FailWith(path, "cannot create a file in " + directory, error);
    }
    Descriptor file(fd);
    const auto discard = [&] { ::unlink(temporary.c_str()); };
    if (old != nullptr) {
        const mode_t mode = ModeAfterWrite(old->st_mode);
        struct stat made {};
        const bool same = ::fchown(fd, old->st_uid, old->st_gid) == 0 && ::fchmod(fd, mode) == 0 &&
                          ::fstat(fd, &made) == 0 && made.st_uid == old->st_uid &&
                          made.st_gid == old->st_gid && (made.st_mode & 07777) == mode;
        if (!same) {
            discard();
            return Replaced::KeepsNotIdentity;
        }
    }
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0) {
        error = SyncData(fd);
    }
    if (const int closed = file.Close(); error == 0) {
        error = closed;
    }
    if (error != 0) {
        discard();
        FailWith(path, "cannot write the file", error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        discard();
        // A sticky directory, or a name that is a mount point, refuses the rename alone.
        if (old != nullptr &&
            (error == EPERM || error == EACCES || error == EBUSY || error == EXDEV)) {
            return Replaced::KeepsNotIdentity;
        }
        FailWith(path, "cannot replace the file", error);
    }
    // The rename is durable once the directory is on the disk; file systems that cannot sync a
    // directory say so with EINVAL, and the file itself is already safe.
    Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno == EIO) {
        FailWith(directory, "cannot write the directory", EIO);
    }
    return Replaced::Done;
}

// True when a rename can keep what the file is: one name and no extended attributes (access
// lists, labels) that a new file would lack.
bool ReplaceMayKeepIdentity(const std::string& path, const struct stat& old) {
    if (old.st_nlink != 1) {
        return false;
    }
    const ssize_t attributes = ::listxattr(path.c_str(), nullptr, 0);
    return attributes == 0 || (attributes < 0 && errno == ENOTSUP);
}

// Overwrites the file where it is. Its old contents are kept in memory first and written back
// when anything fails, into the blocks they had, which needs no free space.
void WriteInPlace(const std::string& path, std::string_view bytes, const struct stat& old) {
    Descriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!file.valid()) {
        FailWith(path, "cannot write the file", errno);
    }
    struct stat now {};
    if (::fstat(file.get(), &now) != 0 || now.st_ino != old.st_ino || now.st_dev != old.st_dev ||
        !S_ISREG(now.st_mode)) {
        Fail(path, "the file changed while it was being saved");
    }
    const std::string backup =
        ReadToEnd(file.get(), path, static_cast<std::size_t>(now.st_size), SIZE_MAX - 1);
    const auto old_size = static_cast<off_t>(backup.size());
    const auto new_size = static_cast<off_t>(bytes.size());
    int error = 0;
    if (new_size > old_size) {
        // Taking the space first makes a full disk fail before any old byte is overwritten.
        error = ::posix_fallocate(file.get(), old_size, new_size - old_size);
        if (error == EOPNOTSUPP || error == EINVAL) {
            error = 0;
        }
    }
    if (error == 0) {
        error = WriteAllAt(file.get(), bytes, 0);
    }
    if (error == 0 && ::ftruncate(file.get(), new_size) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = SyncData(file.get());
    }
    if (error != 0) {
        const bool restored = WriteAllAt(file.get(), backup, 0) == 0 &&
                              ::ftruncate(file.get(), old_size) == 0 && SyncData(file.get()) == 0;
        FailWith(path,
                 restored ? "cannot write the file, its old contents are back"
                          : "cannot write the file, nor put its old contents back",
                 error);
    }
    if (const int closed = file.Close(); closed != 0) {
        FailWith(path, "cannot write the file", closed);
    }
}

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    // Opening without blocking: a pipe would otherwise wait here for a writer that never comes.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) {
        FailWith(path, "cannot open the file", errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        FailWith(path, "cannot look at the file", errno);
    }
    if (S_ISDIR(info.st_mode)) {
        Fail(path, "is a directory");
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(path, "is not a regular file");
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        Fail(path, "the file is larger than " + std::to_string(limit) + " bytes");
    }
    return ReadToEnd(file.get(), path, static_cast<std::size_t>(info.st_size), limit);
}

void WriteFileSafely(const std::string& requested, std::string_view bytes) {
    const std::string path = ResolveLinks(requested);
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0) {
        if (errno != ENOENT) {
            FailWith(path, "cannot look at the file", errno);
        }
        Replace(path, bytes, nullptr);
        return;
    }
    if (!S_ISREG(old.st_mode)) {
        Fail(path, S_ISDIR(old.st_mode) ? "is a directory" : "is not a regular file");
    }
    if (ReplaceMayKeepIdentity(path, old) && Replace(path, bytes, &old) == Replaced::Done) {
        return;
    }
    WriteInPlace(path, bytes, old);
}

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    FileStamp stamp;
    if (::stat(path.c_str(), &info) != 0) {
        stamp.exists = errno != ENOENT && errno != ENOTDIR;
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified_ns = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    stamp.changed_ns = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace platform
