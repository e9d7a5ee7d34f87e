/*
 * Encodes Base64 through the shared group encoder and decodes it in pieces of any size. The
 * decoder takes runs of whole groups at once and collects sign by sign where a run stops. A group
 * cut off by the end of a piece waits in group_ and collected_ for the next Feed; once a fill mark
 * has ended the decoding, later input is ignored.
 */
#include "transform/base64.h"

#include <array>

#include "transform/alphabet.h"
#include "transform/group_codec.h"

namespace transform {
namespace {

// One above the largest sign value, so a fill mark can be collected like a sign and still be told
// apart.
constexpr unsigned char kPad = 64;
constexpr unsigned char kSkip = 0xFF;

// Value of each character: 0-63 for a sign, kPad for "=", kSkip for anything else.
std::array<unsigned char, 256> MakeValues() {
    std::array<unsigned char, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = Base64Alphabet().Value(static_cast<unsigned char>(c));
    }
    values['='] = kPad;
    return values;
}

const std::array<unsigned char, 256>& Values() {
    static const std::array<unsigned char, 256> values = MakeValues();
    return values;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    return GroupEncode(bytes, Base64Alphabet(), '=');
}

std::string Base64Decode(std::string_view signs) {
    Base64Decoder decoder;
    return RunWhole(decoder, signs);
}

bool Base64Decoder::DecodeCollected(char*& out) {
    collected_ = 0;
    // A fill mark in the first two places leaves no whole byte to keep.
    if (group_[0] == kPad || group_[1] == kPad) {
        return false;
    }
    *out++ = static_cast<char>(group_[0] << 2 | group_[1] >> 4);
    // For "TQ==" the values 19 and 16 have given 19 * 4 + 1 = 77, "M", and the group ends there.
    if (group_[2] == kPad) {
        return false;
    }
    *out++ = static_cast<char>((group_[1] & 15) << 4 | group_[2] >> 2);
    if (group_[3] == kPad) {
        return false;
    }
    *out++ = static_cast<char>((group_[2] & 3) << 6 | group_[3]);
    return true;
}

void Base64Decoder::Feed(std::string_view input, std::string& output) {
    if (ended_) {
        return;
    }
    const auto& values = Values();
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    // Up to three signs may be held from the last call, so at most (size + 3) / 4 groups can be
    // completed here.
    char* out = Extend(output, (size + 4) / 4 * 3);
    std::size_t i = 0;
    while (i < size) {
        // Whole groups of four signs, the common case, go without the collecting step.
        if (collected_ == 0) {
            const std::size_t run =
                DecodeSignRun(Base64Alphabet(), input.data() + i, size - i, out);
            out += run / 4 * 3;
            i += run;
            if (i >= size) {
                break;
            }
        }
        const unsigned char value = values[in[i++]];
        if (value == kSkip) {
            continue;
        }
        group_[collected_++] = value;
        // DecodeCollected empties the group, so the next round tries a fast run again.
        if (collected_ == 4 && !DecodeCollected(out)) {
            ended_ = true;
            break;
        }
    }
    TrimTo(output, out);
}

}  // namespace transform
