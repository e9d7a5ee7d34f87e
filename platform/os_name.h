#pragma once

#include <QString>

namespace platform {

// The operating system's name with its version, as the system gives it for people.
QString OperatingSystemName();

}  // namespace platform
