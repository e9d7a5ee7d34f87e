#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_stamp_linux.h"
#include "platform/safe_file.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what,
                       FileFault fault = FileFault::kOther) {
    throw FileError(path + ": " + what, fault);
}

// `what` is a view so that passing it allocates nothing that could change errno first.
[[noreturn]] void FailWith(const std::string& path, std::string_view what, int error) {
    const std::string system_message = std::strerror(error);
    throw FileError(path + ": " + std::string(what) + ": " + system_message, FaultOfError(error),
                    system_message);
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
    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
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
                Fail(path, "the file is larger than " + std::to_string(limit) + " bytes",
                     FileFault::kTooLarge);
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
        Fail(path, "the file is larger than " + std::to_string(limit) + " bytes",
             FileFault::kTooLarge);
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

// Where a save writes: the directory that holds the file the kernel opened for the name, and the
// file's name in it. Everything after the first open goes through the directory, so a link
// swapped in meanwhile is never followed and a long path never grows longer.
struct Target {
    std::string path;  // as the kernel reports it, for messages
    std::string name;  // in `directory`
    Descriptor directory{-1};
};

// The kernel reports what a descriptor names; a deleted file has no name to save beside.
std::string NameOfDescriptor(int fd, const std::string& requested) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
        FailWith(requested, "cannot find where the name leads", length < 0 ? errno : ENAMETOOLONG);
    }
    std::string name(target, static_cast<std::size_t>(length));
    if (name.front() != '/' || name.ends_with(" (deleted)")) {
        Fail(requested, "the file was removed while it was being saved");
    }
    return name;
}

void OpenDirectory(Target& target, const std::string& directory, const std::string& requested) {
    target.directory.Reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.directory.valid()) {
        FailWith(requested, "cannot open the directory " + directory, errno);
    }
}

// The 8 letters that tie a temporary to the name it will replace: a later save of that name
// finds what a killed one left.
std::string NameTag(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag;
    for (int i = 0; i < 8; ++i) {
        tag += kHex[(hash >> (28 - 4 * i)) & 0xF];
    }
    return tag;
}

constexpr std::string_view kTemporaryPrefix = ".orv";
constexpr std::size_t kTemporaryLength = kTemporaryPrefix.size() + 16;

std::string TemporaryName(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string temporary = std::string(kTemporaryPrefix) + NameTag(name);
    for (int i = 0; i < 8; ++i) {
        temporary += kLetters[device() % (sizeof kLetters - 1)];
    }
    return temporary;
}

// Removes the temporaries of earlier saves of `name` that nobody writes any more: a save holds a
// lock on its temporary for as long as it writes, and a killed one holds none.
void RemoveLeftTemporaries(const Target& target) {
    const std::string prefix = std::string(kTemporaryPrefix) + NameTag(target.name);
    const int listing = ::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name.size() == kTemporaryLength && entry_name.starts_with(prefix)) {
            left.emplace_back(entry_name);
        }
    }
    ::closedir(entries);
    for (const std::string& temporary : left) {
        Descriptor file(::openat(target.directory.get(), temporary.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.valid() && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(target.directory.get(), temporary.c_str(), 0);
        }
    }
}

// Gives `to` every extended attribute of the file behind `from` (an access list is one of them);
// false when one cannot be given, and the new file would then not be the old one to its users.
bool CopyAttributes(const Target& target, int to) {
    const Descriptor from(::openat(target.directory.get(), target.name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!from.valid()) {
        return false;
    }
    ssize_t size = ::flistxattr(from.get(), nullptr, 0);
    if (size < 0) {
        return errno == ENOTSUP;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(from.get(), names.data(), names.size());
    if (size < 0) {
        return false;
    }
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        const ssize_t length = ::fgetxattr(from.get(), name.c_str(), nullptr, 0);
        if (length < 0) {
            return false;
        }
        std::string value(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::fgetxattr(from.get(), name.c_str(), value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) {
            return false;
        }
    }
    return true;
}

enum class Replaced { Done, KeepsNotIdentity };

// Writes a new file beside the target and renames it over it. `old` is what the file being
// replaced is, or null for a new file. Returns KeepsNotIdentity, with
// nothing changed, where the new file could not be made the same as the old to its users.
Replaced Replace(const Target& target, std::string_view bytes, const struct stat* old,
                 const WriteOptions& options) {
    RemoveLeftTemporaries(target);
    const int dir = target.directory.get();
    std::string temporary;
    int fd = -1;
    // A new file is created with the default mode, as the directory and umask give it; a
    // replacement shows nobody its contents before it has the old file's owner and mode.
    const mode_t create_mode = old == nullptr && !options.private_file ? 0666 : 0600;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target.name);
        fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        const int error = errno;
        if (old != nullptr && (error == EACCES || error == EPERM || error == EROFS)) {
            return Replaced::KeepsNotIdentity;
        }
        FailWith(target.path, "cannot create a file beside it", error);
    }
    Descriptor file(fd);
    // A later save removes only what no save is writing.
    ::flock(fd, LOCK_EX);
    const auto discard = [&] { ::unlinkat(dir, temporary.c_str(), 0); };
    if (old != nullptr) {
        const mode_t mode = ModeAfterWrite(old->st_mode);
        struct stat made {};
        const bool same = ::fchown(fd, old->st_uid, old->st_gid) == 0 && ::fchmod(fd, mode) == 0 &&
                          CopyAttributes(target, fd) && ::fstat(fd, &made) == 0 &&
                          made.st_uid == old->st_uid && made.st_gid == old->st_gid &&
                          (made.st_mode & 07777) == mode;
        if (!same) {
            discard();
            return Replaced::KeepsNotIdentity;
        }
    }
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0) {
        error = SyncData(fd);
    }
    if (error != 0) {
        discard();
        FailWith(target.path, "cannot write the file", error);
    }
    if (::renameat(dir, temporary.c_str(), dir, target.name.c_str()) != 0) {
        error = errno;
        discard();
        // A sticky directory, or a name that is a mount point, refuses the rename alone.
        if (old != nullptr &&
            (error == EPERM || error == EACCES || error == EBUSY || error == EXDEV)) {
            return Replaced::KeepsNotIdentity;
        }
        FailWith(target.path, "cannot replace the file", error);
    }
    if (const int closed = file.Close(); closed != 0) {
        FailWith(target.path, "cannot write the file", closed);
    }
    // The rename is durable once the directory is on the disk; file systems that cannot sync a
    // directory say so with EINVAL, and the file itself is already safe.
    if (::fsync(dir) != 0 && errno == EIO) {
        FailWith(target.path, "cannot write the directory", EIO);
    }
    return Replaced::Done;
}

// Overwrites the file where it is. Its old contents are kept in memory first and written back
// when anything fails, into the blocks they had, which needs no free space.
void WriteInPlace(const Target& target, std::string_view bytes, const struct stat& old,
                  const WriteOptions& options) {
    Descriptor file(::openat(target.directory.get(), target.name.c_str(),
                             O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!file.valid()) {
        FailWith(target.path, "cannot write the file", errno);
    }
    struct stat now {};
    if (::fstat(file.get(), &now) != 0 || now.st_ino != old.st_ino || now.st_dev != old.st_dev ||
        !S_ISREG(now.st_mode)) {
        Fail(target.path, "the file changed while it was being saved");
    }
    const std::string backup =
        ReadToEnd(file.get(), target.path, static_cast<std::size_t>(now.st_size), SIZE_MAX - 1);
    if (options.before_in_place) {
        options.before_in_place();
    }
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
        FailWith(target.path,
                 restored ? "cannot write the file, its old contents are back"
                          : "cannot write the file, nor put its old contents back",
                 error);
    }
    if (const int closed = file.Close(); closed != 0) {
        FailWith(target.path, "cannot write the file", closed);
    }
}

std::string NamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileFault FaultOfError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return FileFault::kNoSpace;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileFault::kNoAccess;
        case ENOENT:
        case ENOTDIR:
            return FileFault::kMissing;
        case EISDIR:
        case ENXIO:
        case ENODEV:
            return FileFault::kNotRegular;
        case EFBIG:
            return FileFault::kTooLarge;
        default:
            return FileFault::kOther;
    }
}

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
        Fail(path, "is a directory", FileFault::kNotRegular);
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(path, "is not a regular file", FileFault::kNotRegular);
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        Fail(path, "the file is larger than " + std::to_string(limit) + " bytes",
             FileFault::kTooLarge);
    }
    return ReadToEnd(file.get(), path, static_cast<std::size_t>(info.st_size), limit);
}

void WriteFileSafely(const std::string& requested, std::string_view bytes,
                     const WriteOptions& options) {
    if (requested.empty()) {
        Fail(requested, "no file name");
    }
    Target target;
    struct stat link {};
    if (::lstat(requested.c_str(), &link) != 0) {
        if (errno != ENOENT) {
            FailWith(requested, "cannot look at the file", errno);
        }
        target.path = requested;
        target.name = NamePart(requested);
        OpenDirectory(target, DirectoryOf(requested), requested);
        Replace(target, bytes, nullptr, options);
        return;
    }
    // The kernel follows a link with its protections; a link to nothing makes its target, as
    // writing through it always has.
    int flags = O_PATH | O_CLOEXEC;
    if (!S_ISLNK(link.st_mode)) {
        flags |= O_NOFOLLOW;
    }
    Descriptor opened(::open(requested.c_str(), flags));
    if (!opened.valid() && errno == ENOENT && S_ISLNK(link.st_mode)) {
        const mode_t mode = options.private_file ? 0600 : 0666;
        opened.Reset(::open(requested.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
    }
    if (!opened.valid()) {
        const int error = errno;
        FailWith(requested,
                 error == EACCES && S_ISLNK(link.st_mode) ? "the system refuses to follow the link"
                                                          : "cannot open the file",
                 error);
    }
    struct stat old {};
    if (::fstat(opened.get(), &old) != 0) {
        FailWith(requested, "cannot look at the file", errno);
    }
    if (!S_ISREG(old.st_mode)) {
        Fail(requested, S_ISDIR(old.st_mode) ? "is a directory" : "is not a regular file",
             FileFault::kNotRegular);
    }
    // Where a link led, only the kernel can say; a name that is no link is where it is.
    target.path = S_ISLNK(link.st_mode) ? NameOfDescriptor(opened.get(), requested) : requested;
    target.name = NamePart(target.path);
    OpenDirectory(target, DirectoryOf(target.path), requested);
    struct stat there {};
    if (::fstatat(target.directory.get(), target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        there.st_ino != old.st_ino || there.st_dev != old.st_dev) {
        Fail(requested, "the file changed while it was being saved");
    }
    if (old.st_nlink == 1 && Replace(target, bytes, &old, options) == Replaced::Done) {
        return;
    }
    WriteInPlace(target, bytes, old, options);
}

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    FileStamp stamp;
    if (::stat(path.c_str(), &info) != 0) {
        stamp.exists = errno != ENOENT && errno != ENOTDIR;
        return stamp;
    }
    return StampOfInfo(info);
}

}  // namespace platform
