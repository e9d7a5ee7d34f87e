#include "transform/group_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "transform/decode_error.h"

namespace transform {

char* EncodeGroups(const Alphabet& alphabet, const unsigned char* bytes, std::size_t groups,
                   char* out) {
    const auto& pairs = alphabet.SignPairs();
    for (std::size_t g = 0; g < groups; ++g, bytes += 3, out += 4) {
        const std::uint32_t v =
            std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
        std::memcpy(out, &pairs[v >> 12], 2);
        std::memcpy(out + 2, &pairs[v & 0xFFF], 2);
    }
    return out;
}

char* EncodeTail(const Alphabet& alphabet, char fill, const unsigned char* bytes, std::size_t size,
                 char* out) {
    const unsigned b1 = bytes[0];
    const unsigned b2 = size > 1 ? bytes[1] : 0;
    out[0] = alphabet.Sign(b1 >> 2);
    out[1] = alphabet.Sign((b1 & 3) << 4 | b2 >> 4);
    out[2] = size > 1 ? alphabet.Sign((b2 & 15) << 2) : fill;
    out[3] = fill;
    return out + 4;
}

std::string DescribeByte(unsigned char byte) {
    char text[16];
    if (byte > 0x20 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "'%c'", byte);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    }
    return text;
}

namespace {

unsigned SignValue(const Alphabet& alphabet, const char* signs, int place, std::size_t position) {
    const unsigned char value = alphabet.Value(static_cast<unsigned char>(signs[place]));
    if (value == Alphabet::kNotASign) {
        throw DecodeError(position + place, DescribeByte(static_cast<unsigned char>(signs[place])) +
                                                " is not a sign of the alphabet");
    }
    return value;
}

}  // namespace

char* DecodeGroup(const Alphabet& alphabet, char fill, const char* signs, std::size_t position,
                  char* out) {
    const unsigned s1 = SignValue(alphabet, signs, 0, position);
    const unsigned s2 = SignValue(alphabet, signs, 1, position);
    *out++ = static_cast<char>(s1 << 2 | s2 >> 4);
    if (signs[2] == fill) {
        return out;
    }
    const unsigned s3 = SignValue(alphabet, signs, 2, position);
    *out++ = static_cast<char>((s2 & 15) << 4 | s3 >> 2);
    if (signs[3] == fill) {
        return out;
    }
    const unsigned s4 = SignValue(alphabet, signs, 3, position);
    *out++ = static_cast<char>((s3 & 3) << 6 | s4);
    return out;
}

void GroupEncoder::Feed(std::string_view input, std::string& output) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t size = input.size();
    char* out = Extend(output, (pending_size_ + size) / 3 * 4);
    if (pending_size_ > 0) {
        while (pending_size_ < 3 && size > 0) {
            pending_[pending_size_++] = *in++;
            --size;
        }
        if (pending_size_ == 3) {
            out = EncodeGroups(alphabet_, pending_, 1, out);
            pending_size_ = 0;
        }
    }
    const std::size_t groups = size / 3;
    out = EncodeGroups(alphabet_, in, groups, out);
    for (std::size_t i = groups * 3; i < size; ++i) {
        pending_[pending_size_++] = in[i];
    }
    TrimTo(output, out);
}

void GroupEncoder::Finish(std::string& output) {
    if (pending_size_ > 0) {
        char* out = Extend(output, 4);
        EncodeTail(alphabet_, fill_, pending_, pending_size_, out);
        pending_size_ = 0;
    }
}

std::string GroupEncode(std::string_view bytes, const Alphabet& alphabet, char fill) {
    GroupEncoder encoder(alphabet, fill);
    return RunWhole(encoder, bytes);
}

std::string GroupDecode(std::string_view signs, const Alphabet& alphabet, char fill) {
    if (signs.size() % 4 != 0) {
        throw DecodeError(signs.size(), "the length, " + std::to_string(signs.size()) +
                                            ", is not a multiple of four");
    }
    std::string bytes(signs.size() / 4 * 3, '\0');
    char* out = bytes.data();
    for (std::size_t i = 0; i < signs.size(); i += 4) {
        out = DecodeGroup(alphabet, fill, signs.data() + i, i, out);
    }
    TrimTo(bytes, out);
    return bytes;
}

}  // namespace transform
