#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "transform/alphabet.h"
#include "transform/chunk_transform.h"

namespace transform {

// Three bytes to four signs; a last group of one or two bytes is completed with fill signs.
class GroupEncoder : public ChunkTransform {
public:
    GroupEncoder(const Alphabet& alphabet, char fill) : alphabet_(alphabet), fill_(fill) {}

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    const Alphabet& alphabet_;
    char fill_;
    unsigned char pending_[3] = {};
    std::size_t pending_size_ = 0;
};

std::string GroupEncode(std::string_view bytes, const Alphabet& alphabet, char fill);

// Four signs to three bytes, group by group as the input comes; DecodeError for a place that holds
// neither a sign nor, in the last two places, the fill, and at the end for a length that is not
// a multiple of four (what came before it has been decoded by then).
class GroupDecoder : public ChunkTransform {
public:
    GroupDecoder(const Alphabet& alphabet, char fill) : alphabet_(alphabet), fill_(fill) {}

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    // Decodes whole groups; `signs` holds a multiple of four.
    void DecodeGroups(std::string_view signs, std::string& output);

    const Alphabet& alphabet_;
    char fill_;
    char pending_[4] = {};
    std::size_t pending_size_ = 0;
    std::size_t position_ = 0;  // signs decoded so far
};

// Four signs to three bytes, every character taking a place in a group. A fill sign in the third
// place keeps one byte of its group, in the fourth place two. Throws DecodeError when the length
// is not a multiple of four or a place holds neither a sign nor, in the last two places, the fill.
std::string GroupDecode(std::string_view signs, const Alphabet& alphabet, char fill);

// Building blocks shared with the counted coders.

// Encodes `groups` whole groups of three bytes; returns the end of the signs written.
char* EncodeGroups(const Alphabet& alphabet, const unsigned char* bytes, std::size_t groups,
                   char* out);

// Encodes a last group of one or two bytes as four signs.
char* EncodeTail(const Alphabet& alphabet, char fill, const unsigned char* bytes, std::size_t size,
                 char* out);

// Decodes one group of four signs as GroupDecode does; `position` is the offset of its first sign,
// for the error. Returns the end of the bytes written.
char* DecodeGroup(const Alphabet& alphabet, char fill, const char* signs, std::size_t position,
                  char* out);

// Decodes whole groups of four signs of the alphabet from the start of `signs`, three bytes each,
// and stops before the first group that holds anything else or is incomplete. Returns the number
// of signs decoded, a multiple of four.
std::size_t DecodeSignRun(const Alphabet& alphabet, const char* signs, std::size_t size, char* out);

// A byte as an error message names it.
std::string DescribeByte(unsigned char byte);

}  // namespace transform
