#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

// The user's freedesktop directories in a temporary directory, so that a test never reads or
// changes the real user's file associations. The system's data directories stay, for the
// shared MIME database and the system's own defaults; the system's configuration does not.
struct XdgHome {
    QTemporaryDir dir;

    XdgHome() {
        qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (dir.path() + "/etc-xdg").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("XDG_MENU_PREFIX");
        QDir().mkpath(DataHome());
        QDir().mkpath(ConfigHome());
    }

    QString DataHome() const { return dir.path() + "/data"; }
    QString ConfigHome() const { return dir.path() + "/config"; }
    QString Mimeapps() const { return ConfigHome() + "/mimeapps.list"; }
    QString Applications() const { return DataHome() + "/applications"; }

    static void Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Back to no associations; without `mime` the user's MIME packages stay.
    void Clear(bool mime = true) const {
        QDir(Applications()).removeRecursively();
        QFile::remove(Applications());
        QFile::remove(Mimeapps());
        QDir(Mimeapps()).removeRecursively();
        if (mime) {
            QDir(DataHome() + "/mime").removeRecursively();
            QFile::remove(DataHome() + "/mime");
        }
    }
};
