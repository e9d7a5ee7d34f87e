#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "layout/text_layout.h"

// How a document falls into printed lines: the editor's own wrapper over the page's width, fed
// from the document piece by piece, so that no copy of the text is made. Each line break (CR LF,
// a lone CR or a lone LF) starts a new line; a line wider than the page breaks as the screen's
// lines do, its blanks at the break hanging past the edge.
class PrintLines {
public:
    // The document's bytes from an offset to the end of a stretch stored together; never empty
    // before the document's end.
    using Chunks = std::function<std::string_view(std::size_t offset)>;

    PrintLines(Chunks chunks, std::size_t length, const layout::Metrics& metrics,
               layout::Fixed width);

    // The next printed line, as the offsets of its first byte and of the end of its bytes (its
    // line break not included); false after the last one. A text that ends with a line break
    // has no empty line after it.
    bool Next(std::size_t& begin, std::size_t& end);
    // How much of the text the lines so far cover.
    std::size_t Position() const { return printed_start_; }

private:
    // Feeds the wrapper the next piece of the current line, up to its line break.
    void FeedMore();

    Chunks chunks_;
    std::size_t length_;
    const layout::Metrics& metrics_;
    layout::Fixed width_;
    std::optional<layout::Wrapper> wrapper_;  // over the current line, while it is open
    std::deque<std::size_t> breaks_;          // starts of the printed lines found, not yet given
    std::size_t line_start_ = 0;
    std::size_t fed_ = 0;            // how far the current line has been fed
    std::size_t printed_start_ = 0;  // where the next printed line starts
    std::size_t next_line_ = 0;      // where the line after the current one starts
    bool line_ended_ = false;        // the current line's break has been found
};

// The title a print job is listed under: the text's beginning, each line break one blank, at
// most 255 characters, so that a long document still makes a title the spooler takes.
std::string PrintJobTitle(std::string_view text);
// How many bytes of the text's beginning PrintJobTitle needs at most.
constexpr std::size_t kPrintJobTitleBytes = 2 * 255 + 1;
