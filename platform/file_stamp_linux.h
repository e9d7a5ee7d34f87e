#pragma once

#include <sys/stat.h>

#include "platform/safe_file.h"

namespace platform {

// The stamp of a file as the system describes it.
inline FileStamp StampOfInfo(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified_ns = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    stamp.changed_ns = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace platform
