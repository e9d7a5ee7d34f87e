#pragma once

#include <QString>

// Hands a file to the desktop, which opens it in the program associated with its type (for a
// page, the user's web browser). Whether that program started is not reported.
namespace platform {

void OpenWithShell(const QString& path);

}  // namespace platform
