/*
 * Reads names from a bundled resource; trimming also removes carriage returns, blank lines are
 * skipped, and a failed open gives an empty list.
 */
#include "ui/credits.h"

#include <QFile>

QStringList Credits() {
    QFile file(QStringLiteral(":/credits.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}
