/*
 * Cuts a document into printed lines, and makes the title of a print job. Next hands out one line
 * per call from a queue of wrap points, which FeedMore fills by passing the text to the wrapper.
 * The offsets kept between calls only move forward, one line of the text at a time.
 */
#include "commands/print_layout.h"

#include <utility>

namespace {

constexpr std::size_t kTitleLimit = 255;
// The wrapper is fed at most this much at a time, so that the breaks waiting to be given stay
// few even in a line of many pages.
constexpr std::size_t kPiece = 64 * 1024;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The length of the line break at `at`: CR LF counts as one break.
size_t BreakLength(std::string_view text, size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace

PrintLines::PrintLines(Chunks chunks, std::size_t length, const layout::Metrics& metrics,
                       layout::Fixed width)
    : chunks_(std::move(chunks)), length_(length), metrics_(metrics), width_(width) {}

bool PrintLines::Next(std::size_t& begin, std::size_t& end) {
    for (;;) {
        // Wrap points already found lie before the tail of the current line, so the queue is
        // emptied before more is fed or the line is closed.
        if (!breaks_.empty()) {
            begin = printed_start_;
            end = breaks_.front();
            printed_start_ = end;
            breaks_.pop_front();
            return true;
        }
        if (wrapper_) {
            if (!line_ended_) {
                FeedMore();
                continue;
            }
            // What is left after the last wrap point, or the whole line if it never wrapped; for
            // an empty line begin equals end.
            begin = printed_start_;
            end = fed_;
            wrapper_.reset();
            printed_start_ = next_line_;
            return true;
        }
        if (printed_start_ >= length_) {
            return false;
        }
        line_start_ = fed_ = printed_start_;
        line_ended_ = false;
        wrapper_.emplace(metrics_, width_);
    }
}

void PrintLines::FeedMore() {
    if (fed_ >= length_) {
        line_ended_ = true;
        next_line_ = length_;
        return;
    }
    const std::string_view piece = chunks_(fed_).substr(0, kPiece);
    const std::size_t at = piece.find_first_of("\r\n");
    const std::string_view part = piece.substr(0, at);
    // The wrapper counts from the start of the current line, hence the shift by line_start_ in
    // both directions.
    wrapper_->Feed(part, fed_ - line_start_,
                   [&](std::size_t p) { breaks_.push_back(line_start_ + p); });
    fed_ += part.size();
    if (at == std::string_view::npos) {
        return;
    }
    line_ended_ = true;
    next_line_ = fed_ + 1;
    // The piece may stop right after the CR, so the LF is looked up through chunks_. In "ab\r\ncd"
    // fed_ stays 2 and next_line_ goes from 3 to 4.
    if (part.size() < piece.size() && piece[at] == '\r' && next_line_ < length_ &&
        chunks_(next_line_).front() == '\n') {
        ++next_line_;
    }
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
