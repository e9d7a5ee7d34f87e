#pragma once

#include <string>
#include <string_view>

namespace transform {

// A transformation that can take its input in pieces of any size. Whatever a piece leaves
// unfinished (part of a group, a line position) is carried to the next call, so feeding a text in
// any split gives the same bytes as feeding it whole. The whole-string functions the editor calls
// are built on these classes, so there is one implementation for both uses.
class ChunkTransform {
public:
    virtual ~ChunkTransform() = default;

    // Appends to `output` what `input` yields so far.
    virtual void Feed(std::string_view input, std::string& output) = 0;

    // Appends what was held back for want of more input. No Feed may follow.
    virtual void Finish(std::string& output) = 0;

    // Whether Feed may throw for input it cannot transform, as a decoder does: the command line
    // then holds back what the first input yields. A transform that takes any input says no.
    virtual bool MayRefuse() const { return true; }
};

// Feeds the whole text and finishes.
std::string RunWhole(ChunkTransform& transform, std::string_view text);

// Makes room for `extra` more bytes at the end of `output` and returns where they start; the caller
// writes them and trims with TrimTo.
char* Extend(std::string& output, std::size_t extra);

// Cuts `output` back to end at `end`, a position inside the room that Extend made.
void TrimTo(std::string& output, const char* end);

}  // namespace transform
