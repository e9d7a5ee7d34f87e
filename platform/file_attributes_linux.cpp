#include <QFileInfo>

#include "platform/file_attributes.h"

namespace platform {
namespace {

// The file's own bits. Qt's "user" bits say what the current user may do, which for the
// superuser is everything.
constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

}  // namespace

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool IsReadOnly(const QString& path) {
    if (!FileExists(path)) {
        return false;
    }
    return (QFile::permissions(path) & kWriteBits) == 0;
}

bool SetReadOnly(const QString& path, bool read_only) {
    QFileDevice::Permissions permissions = QFile::permissions(path);
    if (read_only) {
        // Qt writes its "user" bits to the owner's: they must go too.
        permissions &= ~(kWriteBits | QFileDevice::WriteUser);
    } else {
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    }
    return QFile::setPermissions(path, permissions);
}

}  // namespace platform
