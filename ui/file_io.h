#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/safe_file.h"

// Whole files as bytes: no decoding, no byte-order marks, no locale. Failures throw
// std::runtime_error naming the file and the reason. Names are kept byte for byte (see
// platform/file_name.h): a name that cannot be is refused before anything is read or written.

// Only a regular file is read; one of more than `limit` bytes is refused unread.
std::string ReadWholeFile(const QString& path,
                          std::size_t limit = std::numeric_limits<std::size_t>::max() - 1);

// The program's own small files (main.ini, Links.txt) are never larger than this; a bigger one
// is not one of them.
inline constexpr std::size_t kOwnFileLimit = 16u << 20;

// The one writer of every file the program writes. A failure at any point leaves the file as it
// was, byte for byte; the file keeps its owner, group, mode, links and identity; a symbolic link
// is written through to its target where the system allows following it; a read-only file is
// refused before anything is written.
void WriteWholeFile(const QString& path, std::string_view bytes,
                    const platform::WriteOptions& options = {});
// The program's own files (settings, pages of the user's text): a new one is the user's alone.
inline void WritePrivateFile(const QString& path, std::string_view bytes) {
    platform::WriteOptions options;
    options.private_file = true;
    WriteWholeFile(path, bytes, options);
}

// The bytes of a name, or a failure that says the name cannot be kept.
QByteArray FileNameBytes(const QString& path);

// A name as the user reads it: a part that is not UTF-8 is shown decoded as Windows-1251.
QString DisplayFileName(const QString& path);
