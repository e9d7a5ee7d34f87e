#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

// A small tmpfs mounted over a directory for as long as it lives, to meet a really full disk.
// Mounting needs root; `mounted()` says whether it worked.
class SmallTmpfs {
public:
    SmallTmpfs(std::string directory, const std::string& size) : directory_(std::move(directory)) {
        const std::string options = "size=" + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            ::umount2(directory_.c_str(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }

    // Takes every free byte with a file of its own, down to the last page.
    void Fill() const {
        const std::string filler = directory_ + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::vector<char> block(65536, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }

private:
    std::string directory_;
    bool mounted_ = false;
};
