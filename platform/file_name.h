#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// File names as this system spells them: bytes, which are UTF-8 where they can be read as
// UTF-8. A name that is not (one copied from an old archive in another code page) still names
// its file: each byte outside a valid UTF-8 sequence is carried as the code unit U+DC00 + byte,
// which no valid name decodes to, so that the name turns back into the very same bytes.
namespace platform {

QString FileNameFromBytes(const QByteArray& bytes);

// The bytes of a name; false when the name holds what no file name can (a zero, or a lone
// surrogate that stands for no byte).
bool FileNameToBytes(const QString& name, QByteArray& bytes);

// The name as seen from the current directory, so that it still names the same file when handed
// to another program or kept for later: a relative name gets the current directory's bytes in
// front, with "." steps left out. An absolute name, or one when the current directory cannot be
// read, is returned as it is.
QString AbsoluteFileName(const QString& name);

// The file: URL of an absolute name, its bytes percent-encoded, so that whoever opens it reaches
// the very same file (Qt's fromLocalFile would encode the carried bytes as U+FFFD).
QUrl LocalFileUrl(const QString& name);

}  // namespace platform
