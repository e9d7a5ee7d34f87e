#include "transform/line_breaks.h"

#include <cstring>

namespace transform {
namespace {

// Calls `at` with the position of every `c` in `text`, found a vectorised search at a time.
template <typename At>
void ForEach(std::string_view text, char c, At at) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))));
         ++p) {
        at(static_cast<std::size_t>(p - begin));
    }
}

}  // namespace

std::string WithCrLfBreaks(std::string text) {
    // Most texts already break their lines with CR LF: they are kept whole, and only a lone CR or
    // LF widens the text, by one byte each.
    std::size_t lone = 0;
    ForEach(text, '\n', [&](std::size_t i) { lone += i == 0 || text[i - 1] != '\r'; });
    ForEach(text, '\r',
            [&](std::size_t i) { lone += i + 1 == text.size() || text[i + 1] != '\n'; });
    if (lone == 0) {
        return text;
    }
    std::string out(text.size() + lone, '\0');
    char* dst = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            *dst++ = '\r';
            *dst++ = '\n';
        } else {
            *dst++ = c;
        }
    }
    return out;
}

std::string AsEditorText(std::string_view bytes) {
    return WithCrLfBreaks(std::string(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace transform
