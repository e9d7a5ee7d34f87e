/*
 * Turns file name bytes into a QString and back without loss, and builds absolute names and URLs
 * on that. Decoding takes a valid UTF-8 sequence where there is one and otherwise carries a single
 * byte as a lone low surrogate; encoding undoes both. This holds only because the decoder refuses
 * encoded surrogates, which could otherwise pass for carried bytes.
 */
#include "platform/file_name.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at` and its code point, or 0.
int Utf8Sequence(const QByteArray& bytes, qsizetype at, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 would go beyond
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code_point = code_point << 6 | (next & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // `min` refuses overlong forms, which would not turn back into the same bytes: E0 80 AF gives
    // 0x2F, below 0x800.
    if (code_point < min || code_point > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | c >> 6));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | c >> 12));
        out.append(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | c >> 18));
        out.append(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.append(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

QString FileNameFromBytes(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code_point = 0;
        const int length = Utf8Sequence(bytes, at, code_point);
        // Only one byte is carried before decoding resumes: E9 41 becomes U+DCE9 and then a plain
        // A.
        if (length == 0) {
            name.append(
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        name.append(QString::fromUcs4(&code_point, 1));
        at += length;
    }
    return name;
}

bool FileNameToBytes(const QString& name, QByteArray& bytes) {
    bytes.clear();
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (unit == 0) {
            return false;
        }
        // A pair is consumed whole, as its low half may look like a carried byte: U+1F480 is D83D
        // DC80, and DC80 alone would give the byte 80.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            // U+DC41 does not come here but is refused below, since ASCII bytes are never carried.
            bytes.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            return false;
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return true;
}

QString AbsoluteFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith('/')) {
        return name;
    }
    std::vector<char> directory(PATH_MAX);
    // ERANGE only means that the buffer is too short for the directory, so it grows until the path
    // fits.
    while (getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) {
            return name;
        }
        directory.resize(directory.size() * 2);
    }
    QString absolute = FileNameFromBytes(QByteArray(directory.data()));
    // Steps of ".." stay, because after a symbolic link they may not lead back to the step before:
    // in /home/a, "./b/../c" becomes /home/a/b/../c.
    for (const QString& step : name.split('/', Qt::SkipEmptyParts)) {
        if (step != QLatin1String(".")) {
            absolute += (absolute.endsWith('/') ? "" : "/") + step;
        }
    }
    return name.endsWith('/') ? absolute + '/' : absolute;
}

QUrl LocalFileUrl(const QString& name) {
    QByteArray bytes;
    if (!name.startsWith('/') || !FileNameToBytes(name, bytes)) {
        return QUrl::fromLocalFile(name);
    }
    // The slashes stay as separators, while a literal % becomes %25 and so is not read as the
    // start of an escape.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace platform
