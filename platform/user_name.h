#pragma once

#include <QString>
#include <variant>

namespace platform {

// The name of the account the program runs as, or the system's error number when it cannot be
// read.
std::variant<QString, int> UserName();

}  // namespace platform
