#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "platform/shell_open.h"

namespace platform {

void OpenWithShell(const QString& path) {
    // Qt asks the desktop session; a platform plug-in without one (a headless or offscreen
    // session) declines, and the freedesktop opener itself is asked instead.
    const QUrl url = QUrl::fromLocalFile(path);
    if (!QDesktopServices::openUrl(url)) {
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
    }
}

}  // namespace platform
