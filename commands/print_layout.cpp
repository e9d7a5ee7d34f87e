#include "commands/print_layout.h"

#include <cmath>

namespace {

constexpr size_t kTitleLimit = 255;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The length of the line break at `at`: CR LF counts as one break.
size_t BreakLength(std::string_view text, size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace

PrintLines::PrintLines(std::string_view text, const Advances& advances, double tab_width,
                       double width)
    : text_(text), advances_(advances), tab_width_(tab_width > 0 ? tab_width : 1), width_(width) {}

bool PrintLines::Next(std::string_view& line) {
    if (position_ >= text_.size()) {
        return false;
    }
    const size_t start = position_;
    size_t end = text_.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        end = text_.size();
    }
    double x = 0;
    size_t last_blank = std::string_view::npos;
    for (size_t i = start; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text_[i]);
        const double next =
            c == '\t' ? (std::floor(x / tab_width_) + 1) * tab_width_ : x + advances_[c];
        if (next > width_ && i > start) {
            if (c == ' ') {
                // A blank that does not fit ends the line and is not printed.
                line = text_.substr(start, i - start);
                position_ = i + 1;
            } else if (last_blank != std::string_view::npos) {
                line = text_.substr(start, last_blank - start);
                position_ = last_blank + 1;
            } else {
                line = text_.substr(start, i - start);
                position_ = i;
            }
            return true;
        }
        if (c == ' ') {
            last_blank = i;
        }
        x = next;
    }
    line = text_.substr(start, end - start);
    position_ = end < text_.size() ? end + BreakLength(text_, end) : end;
    return true;
}

std::string PrintJobTitle(std::string_view text) {
    std::string title;
    for (size_t i = 0; i < text.size() && title.size() < kTitleLimit;) {
        if (IsLineBreak(text[i])) {
            title += ' ';
            i += BreakLength(text, i);
        } else {
            title += text[i++];
        }
    }
    return title;
}
