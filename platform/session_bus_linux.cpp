/*
 * Tries the ways to a session bus in turn and returns at the first that exists: an address in the
 * environment, a socket named bus in the runtime directory, then a launcher program. The
 * environment is written only when all of them are absent; as setenv is not safe beside other
 * threads, the call belongs before they start.
 */
#include "platform/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

bool IsSocket(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Where the bus library looks for its launcher: its own folder, then the search path.
bool LauncherFound() {
    const std::string name = "dbus-launch";
    if (::access(("/usr/bin/" + name).c_str(), X_OK) == 0) {
        return true;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // The last folder has no colon, so the rest becomes empty and ends the loop: "/a::/b"
        // gives "/a", "" and "/b".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + '/' + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MarkUnreachableSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && IsSocket(std::string(runtime) + "/bus")) {
        return;
    }
    if (LauncherFound()) {
        return;
    }
    // The address the bus libraries read as "no session bus".
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace platform
