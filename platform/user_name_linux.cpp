#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/user_name.h"

namespace platform {

std::variant<QString, int> UserName() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr) {
        // An account without an entry is no error of the call itself: report it as not found.
        return error != 0 ? error : ENOENT;
    }
    return QString::fromLocal8Bit(found->pw_name);
}

}  // namespace platform
