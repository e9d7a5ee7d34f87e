#include "ui/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

#include "platform/file_trust.h"
#include "platform/recovery_file.h"

QString UserDataDir() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Orvanel"));
}

QString DetectProgramDir() {
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // An installed program lies beside its shipped data, or in a system folder; other users'
    // folders, and folders others may write, are no place for this user's settings and code.
    const bool installed = QFileInfo::exists(dir + '/' + ORVANEL_DATA_DIR_FROM_BIN +
                                             QStringLiteral("/ORVHelp.html")) ||
                           dir.startsWith(QStringLiteral("/usr/")) ||
                           dir.startsWith(QStringLiteral("/opt/")) ||
                           dir == QStringLiteral("/bin") || dir == QStringLiteral("/sbin");
    if (!installed && platform::IsOwnDirectory(QFile::encodeName(dir).toStdString()) &&
        QFileInfo(dir).isWritable()) {
        return dir + '/';
    }
    const QString data = UserDataDir();
    try {
        platform::MakePrivateDirectory(QFile::encodeName(data).toStdString());
    } catch (const std::runtime_error&) {
        // The first file written there says why, in the error box of the running program.
    }
    return data + '/';
}

QStringList InstalledDataDirs() {
    QStringList dirs = {
        QDir::cleanPath(QCoreApplication::applicationDirPath() + '/' + ORVANEL_DATA_DIR_FROM_BIN),
        QDir::cleanPath(QStringLiteral(ORVANEL_DATA_DIR)),
    };
    dirs.removeDuplicates();
    return dirs;
}

QString FindShippedFile(const QString& name, const QString& program_dir,
                        const QStringList& data_dirs) {
    QStringList dirs = {program_dir};
    dirs.append(data_dirs);
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir).filePath(name));
        if (file.isFile()) {
            return file.filePath();
        }
    }
    return {};
}
