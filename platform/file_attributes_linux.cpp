#include <QFileInfo>

#include "platform/file_attributes.h"

namespace platform {
namespace {

constexpr QFileDevice::Permissions kWriteBits = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther;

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
        permissions &= ~kWriteBits;
    } else {
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    }
    return QFile::setPermissions(path, permissions);
}

}  // namespace platform
