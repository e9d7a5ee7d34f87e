/*
 * Chooses the folder for the program's writable files, lists those where shipped files may lie,
 * and searches folders in order for a named file.
 */
#include "app/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DetectProgramDir() {
    QString dir = QCoreApplication::applicationDirPath();
    if (!QFileInfo(dir).isWritable()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dir);
    }
    // cleanPath drops a trailing slash, so one is added for callers that append file names.
    return QDir::cleanPath(dir) + '/';
}

QStringList InstalledDataDirs() {
    QStringList dirs = {
        QDir::cleanPath(QCoreApplication::applicationDirPath() + '/' + ORVANEL_DATA_DIR_FROM_BIN),
        QDir::cleanPath(QStringLiteral(ORVANEL_DATA_DIR)),
    };
    // Both paths can name the same folder, which then needs searching once.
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
