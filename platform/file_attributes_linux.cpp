/*
 * Looks at a file through a single stat of its converted name, which follows symbolic links, so
 * that a link is judged and changed by the file it leads to.
 */
#include <sys/stat.h>

#include "platform/file_attributes.h"
#include "platform/file_name.h"

namespace platform {
namespace {

// The file's own bits, whoever asks: for the superuser every file is writable.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

bool Look(const QString& path, QByteArray& bytes, struct stat& info) {
    return !path.isEmpty() && FileNameToBytes(path, bytes) && ::stat(bytes.constData(), &info) == 0;
}

}  // namespace

bool FileExists(const QString& path) {
    QByteArray bytes;
    struct stat info {};
    return Look(path, bytes, info) && !S_ISDIR(info.st_mode);
}

bool IsReadOnly(const QString& path) {
    QByteArray bytes;
    struct stat info {};
    return Look(path, bytes, info) && !S_ISDIR(info.st_mode) && (info.st_mode & kWriteBits) == 0;
}

bool SetReadOnly(const QString& path, bool read_only) {
    QByteArray bytes;
    struct stat info {};
    if (!Look(path, bytes, info)) {
        return false;
    }
    // chmod takes permissions without the file type bits, hence the mask. 0664 turns into 0444,
    // and back into 0644 rather than 0664, because only the owner's bit is set again.
    mode_t mode = info.st_mode & 07777;
    mode = read_only ? mode & ~kWriteBits : mode | S_IWUSR;
    return ::chmod(bytes.constData(), mode) == 0;
}

}  // namespace platform
