#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "platform/file_name.h"
#include "platform/shell_open.h"

namespace platform {

void OpenWithShell(const QString& path) {
    // Qt asks the desktop session; a platform plug-in without one (a headless or offscreen
    // session) declines, and the freedesktop opener itself is asked instead.
    const QUrl url = LocalFileUrl(path);
    if (!QDesktopServices::openUrl(url)) {
        QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
    }
}

}  // namespace platform
