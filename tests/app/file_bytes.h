#pragma once

#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <string>

// Files as bytes for the tests that meet the file system itself, and accounts that exist only as
// numbers: files are given to them and saves made as them (as root).
constexpr uid_t kOwner = 1234;
constexpr gid_t kOwnersGroup = 5678;
constexpr uid_t kSaver = 1235;
constexpr gid_t kSaversGroup = 1235;

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
