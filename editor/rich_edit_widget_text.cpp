// Conversions at the boundary between the document's bytes and the characters of Qt.

#include <algorithm>
#include <array>
#include <cstring>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"
#include "transform/cp1251.h"

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Text that enters the control from the keyboard, the clipboard or an input method: line breaks
// of any kind become the control's own, and every character without a Windows-1251 form
// becomes "?" (a surrogate pair is one character).
QString ToDocumentText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            out.append(QChar(u'\n'));
        } else if (c == u'\n' || c == kParagraphSeparator || c == 0x2028) {
            out.append(QChar(u'\n'));
        } else if (IsHighSurrogate(c) && i + 1 < text.size() &&
                   IsLowSurrogate(text[i + 1].unicode())) {
            ++i;
            out.append(QChar(u'?'));
        } else if (c == 0 || !cp1251::Representable(c)) {
            out.append(QChar(u'?'));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

}  // namespace

QString TRichEdit::ToWidgetText(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = dst;
    const auto& table = cp1251::ToUnicodeTable();
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < size && bytes[i + 1] == '\n') {
                ++i;
            }
            *dst++ = u'\n';
        } else {
            *dst++ = table[byte];
        }
    }
    out.truncate(dst - begin);
    return out;
}

std::string TRichEdit::FromWidgetText(QStringView text) {
    // The byte of every character, with the control's line breaks marked by a zero byte, which
    // no text in the control holds: the bytes are converted in one pass without branches, and
    // the marks widened to CR LF in long copies.
    static const std::array<unsigned char, 0x10000> kBytes = [] {
        std::array<unsigned char, 0x10000> bytes = cp1251::FromUnicodeOrQuestionTable();
        bytes[0] = '?';
        bytes[kParagraphSeparator] = bytes[0x2028] = bytes[u'\n'] = 0;
        return bytes;
    }();
    const auto* chars = reinterpret_cast<const char16_t*>(text.data());
    const auto size = static_cast<size_t>(text.size());
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(kBytes[chars[i]]);
    }
    const auto breaks = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    if (breaks == 0) {
        return bytes;
    }
    std::string out(size + breaks, '\0');
    char* dst = out.data();
    const char* src = bytes.data();
    const char* const end = src + size;
    while (src < end) {
        const auto* mark =
            static_cast<const char*>(std::memchr(src, 0, static_cast<size_t>(end - src)));
        const char* stop = mark != nullptr ? mark : end;
        std::memcpy(dst, src, static_cast<size_t>(stop - src));
        dst += stop - src;
        if (mark == nullptr) {
            break;
        }
        *dst++ = '\r';
        *dst++ = '\n';
        src = mark + 1;
    }
    return out;
}

namespace rich_edit_internal {

// Characters that enter from the keyboard, an input method or the clipboard, as the document's
// bytes.
std::string BytesOf(const QString& text) {
    return NormalizedBytes(TRichEdit::FromWidgetText(ToDocumentText(text)));
}

}  // namespace rich_edit_internal
