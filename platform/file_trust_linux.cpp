/*
 * Judges a path by its owner and write permission bits. Symbolic links are followed, so the answer
 * concerns the file a link leads to.
 */
#include "platform/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Trust TrustOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Trust::Missing;
    }
    // Root's files pass like the user's own, whereas IsOwnDirectory accepts the user's alone.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return Trust::OtherOwner;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Trust::OthersMayWrite;
    }
    return Trust::Trusted;
}

bool IsOwnDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace platform
