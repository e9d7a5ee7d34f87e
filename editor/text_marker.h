#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// What marks words of the lines in view, as a spell checker marks those it rejects. Marks are
// display state, as colours are: asked for when a line is painted, never stored in the text.
class TTextMarker {
public:
    struct Mark {
        std::size_t Start;  // in the text given
        std::size_t Length;
    };

    virtual ~TTextMarker() = default;
    // Appends the marks of `text`: a stretch of one line that starts and ends between words,
    // where the bytes the colourer shows as markup are given as blanks.
    virtual void MarkText(std::string_view text, std::vector<Mark>& marks) = 0;
};
