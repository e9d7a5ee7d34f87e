#include <QSysInfo>

#include "platform/os_name.h"

namespace platform {

QString OperatingSystemName() {
    // The distribution's name from os-release; the kernel's name and version where it has none.
    return QSysInfo::prettyProductName();
}

}  // namespace platform
