#include "transform/line_breaks.h"

namespace transform {

std::string AsEditorText(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    // Most pages already break their lines with CR LF: they are copied in long spans, and only a
    // lone CR or LF widens the text by one byte.
    std::size_t lone = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            } else {
                ++lone;
            }
        } else if (text[i] == '\n') {
            ++lone;
        }
    }
    if (lone == 0) {
        return std::string(text);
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

}  // namespace transform
