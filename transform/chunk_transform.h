#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace transform {

// Where a transform that takes its whole input at once puts what it yields, piece by piece.
class WholeOutput {
public:
    virtual ~WholeOutput() = default;
    // Takes the next piece of the output; nothing before `input_done` is read again.
    virtual void Put(std::string_view output, std::size_t input_done) = 0;
};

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

    // The zero bytes that follow a text handed to TransformWhole.
    static constexpr std::size_t kWholePadding = 4096;

    // The largest input that may go through TransformWhole instead of Feed and Finish when it
    // lies in memory whole (a mapped file); 0 for none. A transform that may refuse its input
    // takes none: its output goes out as it is made.
    virtual std::size_t MostWhole() const { return 0; }

    // Transforms the whole input `text`, which kWholePadding zero bytes follow, as Feed and
    // Finish would, handing the output to `output` as it is made. No other call may follow.
    virtual void TransformWhole(std::string_view /*text*/, WholeOutput& /*output*/) {}
};

// Feeds the whole text and finishes.
std::string RunWhole(ChunkTransform& transform, std::string_view text);

// Makes room for `extra` more bytes at the end of `output` and returns where they start; the caller
// writes them and trims with TrimTo.
char* Extend(std::string& output, std::size_t extra);

// Cuts `output` back to end at `end`, a position inside the room that Extend made.
void TrimTo(std::string& output, const char* end);

}  // namespace transform
