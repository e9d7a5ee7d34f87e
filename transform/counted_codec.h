#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "transform/alphabet.h"
#include "transform/chunk_transform.h"

namespace transform {

// Counted lines: a length sign, then the bytes in groups of four signs, the last group filled with
// the sign of 0. Up to 63 bytes make one line with no line break. Longer texts are cut into lines
// of 45 bytes (the last one shorter), each with its own length sign, joined by CR LF: the body of a
// uuencoded file, which the standard decoders read.
class CountedEncoder : public ChunkTransform {
public:
    explicit CountedEncoder(const Alphabet& alphabet) : alphabet_(alphabet) {}

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

    static constexpr std::size_t kMaxSingleLine = 63;
    static constexpr std::size_t kLineBytes = 45;

private:
    void FeedLines(const unsigned char* bytes, std::size_t size, std::string& output);
    char* WriteLine(const unsigned char* bytes, std::size_t size, char* out);

    const Alphabet& alphabet_;
    // The first bytes, held until it is known whether the text fits one line.
    unsigned char head_[kMaxSingleLine + 1] = {};
    std::size_t head_size_ = 0;
    bool split_ = false;
    unsigned char line_[kLineBytes] = {};
    std::size_t line_size_ = 0;
    bool first_line_ = true;
};

// Reads the first counted line; after a line of exactly 45 bytes, goes on with the next line as
// long as that is a complete counted line of the same alphabet, and ignores everything else. The
// first line must be whole: a length sign outside the alphabet, or fewer signs than it counts, or a
// sign outside the alphabet among them throws DecodeError. For uuencode (`blanks_are_zero`) every
// blank is first read as a backquote, the value 0, which older encoders wrote as a blank.
class CountedDecoder : public ChunkTransform {
public:
    CountedDecoder(const Alphabet& alphabet, bool blanks_are_zero);

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    enum class State { kLength, kSigns, kLineEnd, kAfterCr, kEnded };

    void Step(unsigned char c, std::string& output);
    void StartLine(unsigned char c);
    // Takes the current line's signs from the start of `input`; returns how many it took.
    std::size_t TakeSigns(std::string_view input, std::string& output);
    void EndLine(std::string& output);

    // The value of each character, the blank read as the backquote where asked.
    unsigned char values_[256] = {};
    State state_ = State::kLength;
    bool first_line_ = true;
    std::size_t position_ = 0;
    std::size_t count_ = 0;       // bytes the current line holds
    std::size_t data_signs_ = 0;  // signs that carry them
    unsigned char values_of_line_[84] = {};
    std::size_t signs_size_ = 0;
};

std::string CountedEncode(std::string_view bytes, const Alphabet& alphabet);
std::string CountedDecode(std::string_view signs, const Alphabet& alphabet, bool blanks_are_zero);

}  // namespace transform
