/*
 * Turns each three bytes into four signs of an alphabet and back, for whole texts or for input cut
 * at arbitrary places. The two classes carry an unfinished group from one Feed to the next, so
 * Finish has to follow the last Feed: it writes the filled tail when encoding and rejects a cut
 * group when decoding. Feed extends the output to an upper bound, writes through a raw pointer and
 * trims the rest. Bulk work goes through AVX-512 VBMI where available, else through tables; bulk
 * decoding stops at a group it cannot take, which DecodeGroup then decodes or refuses.
 */
#include "transform/group_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "transform/cpu_features.h"
#include "transform/decode_error.h"
#include "transform/plain_loops.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace transform {

char* EncodeGroupsPlain(const Alphabet& alphabet, const unsigned char* bytes, std::size_t groups,
                        char* out) {
    const auto& pairs = alphabet.SignPairs();
    for (std::size_t g = 0; g < groups; ++g, bytes += 3, out += 4) {
        // The 24 bits are split into two 12-bit indexes, each fetching two signs at once: 4D 61 6E
        // gives v = 0x4D616E, then pairs 0x4D6 (values 19 and 22) and 0x16E (values 5 and 46).
        const std::uint32_t v =
            std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
        std::memcpy(out, &pairs[v >> 12], 2);
        std::memcpy(out + 2, &pairs[v & 0xFFF], 2);
    }
    return out;
}

namespace {

#ifdef ORVANEL_X86_SIMD
// Sixteen groups at a time: one permute puts the bytes of each group into a 32-bit lane, one
// multishift cuts the four 6-bit values out of it, and one permute looks up their signs. Masked
// loads and stores keep a short last block within the caller's buffers.
ORVANEL_TARGET_VBMI char* EncodeGroupsVbmi(const Alphabet& alphabet, const unsigned char* bytes,
                                           std::size_t groups, char* out) {
    // Each lane receives its group's bytes in the order second, first, third, second, so that each
    // 6-bit value lies in one contiguous run of bits, even those that straddle two bytes.
    const __m512i spread =
        _mm512_setr_epi32(0x01020001, 0x04050304, 0x07080607, 0x0a0b090a, 0x0d0e0c0d, 0x10110f10,
                          0x13141213, 0x16171516, 0x191a1819, 0x1c1d1b1c, 0x1f201e1f, 0x22232122,
                          0x25262425, 0x28292728, 0x2b2c2a2b, 0x2e2f2d2e);
    // Bit offsets 10, 4, 22 and 16 for the lower lane of each 64-bit half, and the same plus 32
    // for the upper one. Each result byte still carries two foreign bits on top; the sign lookup
    // ignores them, as it uses only the low six bits of an index.
    const __m512i shifts = _mm512_set1_epi64(0x3036242a1016040a);
    const __m512i signs = _mm512_loadu_si512(alphabet.Signs());
    // The zero-masked forms, with every lane on, are the plain instructions; GCC 12 warns about
    // the plain intrinsics' undefined pass-through operand.
    const __mmask64 kAll = _cvtu64_mask64(~0ULL);
    while (groups > 0) {
        const std::size_t block = groups < 16 ? groups : 16;
        // The block is never zero here, which keeps the shift below 64. Five groups read 15 bytes
        // and write 20.
        const __mmask64 in_mask = _cvtu64_mask64(~0ULL >> (64 - 3 * block));
        const __mmask64 out_mask = _cvtu64_mask64(~0ULL >> (64 - 4 * block));
        const __m512i input = _mm512_maskz_loadu_epi8(in_mask, bytes);
        const __m512i lanes = _mm512_maskz_permutexvar_epi8(kAll, spread, input);
        const __m512i values = _mm512_maskz_multishift_epi64_epi8(kAll, shifts, lanes);
        _mm512_mask_storeu_epi8(out, out_mask, _mm512_maskz_permutexvar_epi8(kAll, values, signs));
        bytes += 3 * block;
        out += 4 * block;
        groups -= block;
    }
    return out;
}
#endif

}  // namespace

char* EncodeGroups(const Alphabet& alphabet, const unsigned char* bytes, std::size_t groups,
                   char* out) {
#ifdef ORVANEL_X86_SIMD
    if (HaveAvx512Vbmi()) {
        return EncodeGroupsVbmi(alphabet, bytes, groups, out);
    }
#endif
    return EncodeGroupsPlain(alphabet, bytes, groups, out);
}

// Needs a size of 1 or 2, as the first byte is read unconditionally. The bits missing from the
// last value are zero: a lone FF gives the values 63 and 48 and two fills, FF FF gives 63, 63, 60
// and one fill.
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
    // The space and everything outside printable ASCII are shown in hexadecimal, so that they stay
    // visible in a message.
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
        // The reported offset counts from the start of the whole input, as the caller passes the
        // group's own offset in position.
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
    // The fill is compared before the lookup, since it need not be a sign of the alphabet. In the
    // first two places it gets no such treatment and must pass as a sign.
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
    // Room for the last group too, so that Finish on a whole text does not move it all.
    char* out = Extend(output, (pending_size_ + size) / 3 * 4 + 4);
    // The carried bytes come first in the text, so they are completed and encoded before the rest.
    // If the input runs out before that, size is 0 and the steps below do nothing.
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
    // Bytes are left over only when pending_ is empty by now, so the one or two of them fit.
    for (std::size_t i = groups * 3; i < size; ++i) {
        pending_[pending_size_++] = in[i];
    }
    TrimTo(output, out);
}

void GroupEncoder::Finish(std::string& output) {
    if (pending_size_ > 0) {
        char* out = Extend(output, 4);
        EncodeTail(alphabet_, fill_, pending_, pending_size_, out);
        // Clearing the count makes a second Finish write nothing and lets the encoder start a new
        // text.
        pending_size_ = 0;
    }
}

std::string GroupEncode(std::string_view bytes, const Alphabet& alphabet, char fill) {
    GroupEncoder encoder(alphabet, fill);
    return RunWhole(encoder, bytes);
}

std::size_t DecodeSignRunPlain(const Alphabet& alphabet, const char* signs, std::size_t size,
                               char* out) {
    const unsigned char* values = alphabet.Values();
    const auto* in = reinterpret_cast<const unsigned char*>(signs);
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4, out += 3) {
        const unsigned v0 = values[in[i]], v1 = values[in[i + 1]];
        const unsigned v2 = values[in[i + 2]], v3 = values[in[i + 3]];
        // Values of signs are below 64 and so is their OR; one foreign character lifts it to 64 or
        // more, so a single test covers the group before anything is written.
        if ((v0 | v1 | v2 | v3) >= 64) {
            break;
        }
        const unsigned v = v0 << 18 | v1 << 12 | v2 << 6 | v3;
        out[0] = static_cast<char>(v >> 16);
        out[1] = static_cast<char>(v >> 8);
        out[2] = static_cast<char>(v);
    }
    return i;
}

namespace {

#ifdef ORVANEL_X86_SIMD
constexpr std::array<char, 64> MakeGatherOfBytes() {
    // Each 32-bit lane ends up holding its group's 24 bits with the first byte highest; the bytes
    // go out first byte first.
    std::array<char, 64> gather{};
    for (int j = 0; j < 48; ++j) {
        // Lanes are little-endian, so the first byte of a group is at offset 2: the indexes run 2,
        // 1, 0, 6, 5, 4 and so on up to 60. The last 16 entries stay zero and are masked off at
        // the store.
        gather[j] = static_cast<char>(j / 3 * 4 + 2 - j % 3);
    }
    return gather;
}

// 64 signs at a time while all of them are signs: one permute gives their values (and a set top
// bit for anything else), two multiply-adds join four values into 24 bits, one permute gathers
// the 48 bytes.
ORVANEL_TARGET_VBMI std::size_t DecodeSignRunVbmi(const Alphabet& alphabet, const char* signs,
                                                  std::size_t size, char* out) {
    static constexpr std::array<char, 64> kGather = MakeGatherOfBytes();
    const __m512i values_low = _mm512_loadu_si512(alphabet.Values());
    const __m512i values_high = _mm512_loadu_si512(alphabet.Values() + 64);
    const __m512i gather = _mm512_loadu_si512(kGather.data());
    const __mmask64 all = _cvtu64_mask64(~0ULL);
    const __mmask64 bytes_mask = _cvtu64_mask64(~0ULL >> 16);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64, out += 48) {
        const __m512i input = _mm512_loadu_si512(signs + i);
        const __m512i values = _mm512_permutex2var_epi8(values_low, input, values_high);
        // The lookup uses only seven bits of each character, so one from 0x80 up would pass for
        // its lower twin; OR-ing in the input brings its top bit back into the test.
        if (_cvtmask64_u64(_mm512_movepi8_mask(_mm512_or_si512(values, input))) != 0) {
            break;
        }
        // First v0 * 64 + v1, at most 4095 and so free of saturation, then the first pair * 4096 +
        // the second: 19, 22, 5, 46 become 0x4D6 and 0x16E, then 0x4D616E.
        const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
        const __m512i groups = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
        _mm512_mask_storeu_epi8(out, bytes_mask,
                                _mm512_maskz_permutexvar_epi8(all, gather, groups));
    }
    return i;
}
#endif

}  // namespace

std::size_t DecodeSignRun(const Alphabet& alphabet, const char* signs, std::size_t size,
                          char* out) {
    std::size_t done = 0;
#ifdef ORVANEL_X86_SIMD
    if (HaveAvx512Vbmi()) {
        done = DecodeSignRunVbmi(alphabet, signs, size, out);
    }
#endif
    // The plain loop takes up the short rest, or the block that stopped the wide loop, and finds
    // the exact group to stop at. 64 signs done put its output at byte 48.
    return done + DecodeSignRunPlain(alphabet, signs + done, size - done, out + done / 4 * 3);
}

void GroupDecoder::DecodeGroups(std::string_view signs, std::string& output) {
    char* out = Extend(output, signs.size() / 4 * 3);
    for (std::size_t i = 0; i < signs.size(); i += 4) {
        // Runs of plain groups in bulk; a group with a fill or a foreign sign by itself.
        const std::size_t run = DecodeSignRun(alphabet_, signs.data() + i, signs.size() - i, out);
        out += run / 4 * 3;
        i += run;
        if (i == signs.size()) {
            break;
        }
        // At least four signs remain here because the size is a multiple of four. Decoding goes on
        // after this group, so one with fills may also stand in the middle.
        out = DecodeGroup(alphabet_, fill_, signs.data() + i, position_ + i, out);
    }
    TrimTo(output, out);
    // Advanced only after the loop, which adds its own i to the old value for error offsets.
    position_ += signs.size();
}

void GroupDecoder::Feed(std::string_view input, std::string& output) {
    if (pending_size_ > 0) {
        // With three signs pending and six arriving, one completes the group, four are decoded
        // directly and one is kept.
        const std::size_t take = std::min(4 - pending_size_, input.size());
        std::copy_n(input.data(), take, pending_ + pending_size_);
        pending_size_ += take;
        input.remove_prefix(take);
        if (pending_size_ < 4) {
            return;
        }
        DecodeGroups(std::string_view(pending_, 4), output);
        pending_size_ = 0;
    }
    const std::size_t whole = input.size() / 4 * 4;
    DecodeGroups(input.substr(0, whole), output);
    pending_size_ = input.size() - whole;
    std::copy_n(input.data() + whole, pending_size_, pending_);
}

void GroupDecoder::Finish(std::string&) {
    if (pending_size_ != 0) {
        const std::size_t size = position_ + pending_size_;
        throw DecodeError(size,
                          "the length, " + std::to_string(size) + ", is not a multiple of four");
    }
}

std::string GroupDecode(std::string_view signs, const Alphabet& alphabet, char fill) {
    // The length is checked first: a text of the wrong length fails as such, whatever it holds.
    if (signs.size() % 4 != 0) {
        throw DecodeError(signs.size(), "the length, " + std::to_string(signs.size()) +
                                            ", is not a multiple of four");
    }
    GroupDecoder decoder(alphabet, fill);
    return RunWhole(decoder, signs);
}

}  // namespace transform
