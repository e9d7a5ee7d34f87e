#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// How a document's text falls into printed lines, in the bytes of its code page: each line break
// starts a new line, and a line wider than the page breaks after its last blank that fits, or,
// with no blank, before the first character that does not fit.
class PrintLines {
public:
    using Advances = std::array<double, 256>;  // the width of each byte's character

    PrintLines(std::string_view text, const Advances& advances, double tab_width, double width);

    // The next printed line, without its line break or the blank it broke at; false after the
    // last one. A text that ends with a line break has no empty line after it.
    bool Next(std::string_view& line);
    // How much of the text the lines so far cover.
    size_t Position() const { return position_; }

private:
    std::string_view text_;
    const Advances& advances_;
    double tab_width_;
    double width_;
    size_t position_ = 0;
};

// The title a print job is listed under: the text's beginning, each line break one blank, at
// most 255 characters, so that a long document still makes a title the spooler takes.
std::string PrintJobTitle(std::string_view text);
