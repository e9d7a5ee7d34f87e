/*
 * Converts between Windows-1251 bytes and UTF-16 one unit at a time, so both directions keep the
 * length.
 */
#include "ui/ansi.h"

#include "transform/cp1251.h"

QString FromAnsi(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Without the unsigned cast, byte 0xE0 could arrive as -32 instead of 224.
        out[static_cast<qsizetype>(i)] =
            QChar(cp1251::ToUnicode(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

std::string ToAnsi(QStringView text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        out.push_back(cp1251::Representable(c.unicode())
                          ? static_cast<char>(cp1251::FromUnicode(c.unicode()))
                          : '?');
    }
    return out;
}
