#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// UTF-8 to Windows-1251. Every character without a Windows-1251 form becomes "?" and is counted.
// Input that is not UTF-8 (a stray continuation byte, a cut or overlong sequence, a surrogate, a
// code point past U+10FFFF) throws DecodeError at the offset of the sequence's first byte.
class Utf8ToWinTransform : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

    // How many characters became "?" so far.
    std::size_t lost() const { return lost_; }

private:
    std::size_t DecodeOne(std::string_view bytes, std::size_t offset, std::string& output);

    std::size_t consumed_ = 0;  // input bytes before the current call
    std::string pending_;       // a sequence cut by the end of the last piece
    std::size_t pending_offset_ = 0;
    std::size_t lost_ = 0;
};

// Windows-1251 to UTF-8: lossless, every byte has its character.
class WinToUtf8Transform : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string&) override {}
};

struct Utf8Conversion {
    std::string text;
    std::size_t lost = 0;
};

Utf8Conversion Utf8ToWin(std::string_view text);
std::string WinToUtf8(std::string_view text);

// The UTF-8 form of every Windows-1251 byte: up to three bytes, and the length in the fourth.
const std::array<std::array<char, 4>, 256>& Utf8FormsOfWin1251();

// True when `text` is whole, valid UTF-8 (a sequence cut by the end counts as valid when
// `allow_cut_end`, for a sample taken from a longer text).
bool IsValidUtf8(std::string_view text, bool allow_cut_end = false);

}  // namespace transform
