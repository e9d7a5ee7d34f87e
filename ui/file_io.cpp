/*
 * Joins Qt paths to the byte-based platform file layer: reads and writes both turn the name into
 * bytes first, so a name that cannot be kept fails before the file is touched.
 */
#include "ui/file_io.h"

#include <QStringList>
#include <stdexcept>

#include "platform/file_attributes.h"
#include "platform/file_error.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"
#include "ui/ansi.h"

QByteArray FileNameBytes(const QString& path) {
    QByteArray bytes;
    // An empty path is refused here too. The message can use DisplayFileName because that returns
    // an unconvertible path unchanged instead of throwing.
    if (path.isEmpty() || !platform::FileNameToBytes(path, bytes)) {
        throw std::runtime_error(
            (DisplayFileName(path) + ": the name cannot be kept as it is").toStdString());
    }
    return bytes;
}

std::string ReadWholeFile(const QString& path, std::size_t limit) {
    return platform::ReadRegularFile(FileNameBytes(path).toStdString(), limit);
}

void WriteWholeFile(const QString& path, std::string_view bytes,
                    const platform::WriteOptions& options) {
    const QByteArray name = FileNameBytes(path);
    if (platform::IsReadOnly(path)) {
        throw platform::FileError(name.toStdString() + ": the file is read-only",
                                  platform::FileFault::kReadOnly);
    }
    platform::WriteFileSafely(name.toStdString(), bytes, options);
}

QString DisplayFileName(const QString& path) {
    QByteArray bytes;
    if (!platform::FileNameToBytes(path, bytes)) {
        return path;
    }
    QStringList parts;
    // Parts are decoded separately, so one path may mix UTF-8 and Windows-1251 directories.
    // Splitting keeps empty parts: "/a/b" gives "", "a", "b" and joins back with its leading
    // slash.
    for (const QByteArray& part : bytes.split('/')) {
        const QString read = platform::FileNameFromBytes(part);
        // A part that reads as UTF-8 decodes to no escaped byte and is shown as it reads.
        const bool utf8 = read.toUtf8() == part;
        parts.append(utf8 ? read : FromAnsi(std::string_view(part.constData(), part.size())));
    }
    return parts.join('/');
}
