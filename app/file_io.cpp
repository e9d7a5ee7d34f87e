/*
 * Reads whole files into a byte string and replaces whole files through QSaveFile; Fail turns the
 * failures it is called for into exceptions carrying the path and the reason.
 */
#include "app/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "platform/file_attributes.h"

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw std::runtime_error((path + ": " + reason).toStdString());
}

}  // namespace

std::string ReadWholeFile(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        Fail(path, QStringLiteral("is a directory"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(path, file.errorString());
    }
    std::string bytes;
    const qint64 size = file.size();
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        const qint64 read = file.read(bytes.data(), size);
        if (read < 0) {
            Fail(path, file.errorString());
        }
        // read may return fewer bytes than size() promised, so the string is cut to what came.
        bytes.resize(static_cast<size_t>(read));
    }
    // Files whose size is not known in advance (pipes, /proc) are read to their end.
    char chunk[65536];
    for (qint64 n; (n = file.read(chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

void WriteWholeFile(const QString& path, std::string_view bytes) {
    if (platform::IsReadOnly(path)) {
        Fail(path, QStringLiteral("the file is read-only"));
    }
    QSaveFile file(path);
    // With the fallback on, QSaveFile would write straight into the target where no temporary file
    // can be made, and a failed save could destroy the old contents.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(path, file.errorString());
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        Fail(path, file.errorString());
    }
    // The target is replaced only here; leaving earlier by an exception drops the temporary file.
    if (!file.commit()) {
        Fail(path, file.errorString());
    }
}
