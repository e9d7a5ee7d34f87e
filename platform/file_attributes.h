#pragma once

#include <QString>

// The read-only attribute of a file, in this platform's form: a file is read-only when no write
// permission bit is set, for anyone. Toggling it sets or clears the owner's write bit.
namespace platform {

bool FileExists(const QString& path);
bool IsReadOnly(const QString& path);
// Returns false when the bits could not be changed.
bool SetReadOnly(const QString& path, bool read_only);

}  // namespace platform
