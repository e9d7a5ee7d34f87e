#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace buffer {

// A document's bytes as a loader made them: line breaks all CR LF, cut at the first zero byte,
// with the CR LF count of every piece the text buffer will cut them into.
struct LoadedText {
    std::string bytes;
    std::vector<std::uint32_t> piece_breaks;  // of each PieceTree::kMaxPiece bytes, in order
    bool cut_at_zero = false;
};

// Takes a document's bytes in chunks, as they are read or decoded, and does the work of a load
// on each chunk as it comes: it stops at the first zero byte, checks that every line break is
// CR LF and counts the line breaks of each piece, so that the text buffer takes the text
// without another pass over it. Only a text with other line breaks (a lone CR or LF) is
// passed over again at the end, to make them CR LF.
class TextLoader {
public:
    // The text is built in the memory of `room`, whose bytes are dropped and whose capacity is
    // kept: room taken for the bytes expected spares the growing.
    explicit TextLoader(std::string room = {});

    // Bytes in, chunk by chunk; everything after a zero byte is dropped.
    void Append(std::string_view chunk);
    // The bytes taken so far.
    std::size_t Size() const { return bytes_.size(); }
    // The text; the loader is empty afterwards.
    LoadedText Finish();

private:
    // Counts the pieces whose bytes are all in.
    void CountWholePieces();
    // Counts the piece of `length` bytes after those counted.
    void Count(std::size_t length);

    std::string bytes_;
    std::vector<std::uint32_t> piece_breaks_;
    std::size_t counted_ = 0;  // bytes of the pieces counted
    std::size_t pairs_ = 0;    // CR LF pairs in the counted pieces and across their joins
    std::size_t returns_ = 0;  // CR bytes in the counted pieces
    std::size_t feeds_ = 0;    // LF bytes in the counted pieces
    bool cut_at_zero_ = false;
};

// Makes every line break of `text` CR LF: a lone CR or LF, and CR LF itself, become CR LF.
// A text that has only CR LF is returned as it is, without a copy.
std::string NormalizeLineBreaks(std::string text);

}  // namespace buffer
