/*
 * Converts file bytes in seven encodings to Windows-1251 text with CR LF breaks and back, piece by
 * piece, and guesses an encoding from a file's first bytes. Reading goes from Feed through
 * DecodeUnits to Normalize, and writing goes from break replacement through Encode to EncodeText.
 * Both directions draw on tables that are built once, on first use. A character or a CR LF pair
 * cut by the end of a piece is held in the object until the next Feed, so Finish has to follow the
 * last piece. Decoding accepts a character when its bytes can be reproduced from the Windows-1251
 * byte, and Lose decides what happens to the others.
 */
#include "transform/file_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "transform/byte_map.h"
#include "transform/code_page_tables.h"
#include "transform/cp1251.h"
#include "transform/cpu_features.h"
#include "transform/cyrillic_repair.h"
#include "transform/decode_error.h"
#include "transform/dos866.h"
#include "transform/utf8.h"
#include "transform/utf8_sequence.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace transform {
namespace {

constexpr std::array kEncodings = {
    Encoding::kWindows1251, Encoding::kUtf8,   Encoding::kUtf16Le,  Encoding::kUtf16Be,
    Encoding::kKoi8r,       Encoding::kDos866, Encoding::kIso88595,
};

constexpr std::array kLineBreaks = {LineBreaks::kCrLf, LineBreaks::kLf, LineBreaks::kCr};

// A code page of one byte a character, against Windows-1251 both ways.
struct SingleByte {
    // Holds '?' for a byte whose character Windows-1251 lacks, so look at decodes to tell that
    // from a real question mark.
    ByteMap to_win{};
    std::array<bool, 256> decodes{};  // the byte's character is in Windows-1251
    // Holds '?' where the code page has no such character; encodes tells the two cases apart.
    ByteMap from_win{};
    std::array<bool, 256> encodes{};  // the Windows-1251 byte's character is in the code page
};

// The first pass fills both directions from the page's Unicode table, and the second checks each
// byte's round trip. The second needs from_win complete, because a later byte with the same
// character overwrites the entry of an earlier one.
SingleByte MakeSingleByte(const std::array<char16_t, 256>& to_unicode) {
    SingleByte page;
    // Entries the loop doesn't reach keep this value, so a character the page lacks is written as
    // a question mark.
    page.from_win.fill('?');
    for (int b = 0; b < 256; ++b) {
        const char16_t c = to_unicode[static_cast<std::size_t>(b)];
        if (!cp1251::Representable(c)) {
            page.to_win[static_cast<std::size_t>(b)] = '?';
            continue;
        }
        const unsigned char win = cp1251::FromUnicode(c);
        page.to_win[static_cast<std::size_t>(b)] = win;
        page.from_win[win] = static_cast<unsigned char>(b);
        page.encodes[win] = true;
    }
    // A byte decodes only when it is encoded back to itself.
    for (int b = 0; b < 256; ++b) {
        // A byte without a counterpart has win = 0x3F here. The entry for 0x3F leads back to the
        // real question mark, byte 0x3F, and not to a byte such as 0xB0, so that byte is marked as
        // not decodable.
        const unsigned char win = page.to_win[static_cast<std::size_t>(b)];
        page.decodes[static_cast<std::size_t>(b)] =
            page.encodes[win] && page.from_win[win] == static_cast<unsigned char>(b);
    }
    return page;
}

// The four pages are built together on the first call and live until the program ends, so the
// references can be kept. UTF-8 and UTF-16 fall into the default and get the Windows-1251 page, so
// callers handle those encodings before they come here.
const SingleByte& PageOf(Encoding encoding) {
    static const SingleByte win = MakeSingleByte(cp1251::ToUnicodeTable());
    static const SingleByte koi = MakeSingleByte(Koi8rToUnicodeTable());
    static const SingleByte dos = MakeSingleByte(Dos866ToUnicodeTable());
    static const SingleByte iso = MakeSingleByte(Iso88595ToUnicodeTable());
    switch (encoding) {
        case Encoding::kKoi8r:
            return koi;
        case Encoding::kDos866:
            return dos;
        case Encoding::kIso88595:
            return iso;
        default:
            return win;
    }
}

bool IsUtf16(Encoding encoding) {
    return encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
}

// The Windows-1251 byte of every code point that UTF-8 writes in two bytes (up to U+07FF), where
// that byte is written back as the same code point; -1 where not. Decoding through it encodes
// back and compares at once.
const std::array<std::int16_t, 0x800>& TwoByteCharacters() {
    static const auto table = [] {
        std::array<std::int16_t, 0x800> bytes{};
        bytes.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp1251::ToUnicode(static_cast<unsigned char>(b));
            // The index is the code point itself: byte 0xC0 is U+0410, so bytes[0x410] = 0xC0, and
            // the pair D0 90 finds it as (0x10 << 6) | 0x10. Entries below 0x80 stay -1, which
            // turns away ASCII characters written in two bytes with a C0 or C1 lead.
            if (c >= 0x80 && c < 0x800) {
                bytes[c] = static_cast<std::int16_t>(b);
            }
        }
        return bytes;
    }();
    return table;
}

#ifdef ORVANEL_X86_SIMD
// 64 bytes at a time while they hold only ASCII and two-byte characters led by C2 (the signs of
// Latin-1: «», no-break space) or D0/D1 (Cyrillic), as Russian text mostly does: the leads'
// characters are looked up in two tables of TwoByteCharacters (so only characters that come back
// as the same bytes are taken), the continuation bytes are packed out. Stops at the first block
// that holds anything else; the output never runs ahead of the input, so a full store stays
// within the room made for the input's size.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2"))) std::size_t DecodeUtf8Vbmi(
    const unsigned char* s, std::size_t size, char*& out) {
    // Three runs of 64 bytes: U+0400 to U+043F, U+0440 to U+047F, and U+0080 to U+00BF.
    alignas(64) static const auto tables = [] {
        std::array<unsigned char, 192> bytes{};
        const auto& two = TwoByteCharacters();
        for (std::size_t k = 0; k < 128; ++k) {
            // A missing character (-1) is stored as 0. No real entry is 0, since byte 0 is U+0000
            // and lies outside these ranges, so 0 can serve as the mark for "not found" below.
            bytes[k] = static_cast<unsigned char>(std::max<std::int16_t>(two[0x400 + k], 0));
        }
        for (std::size_t k = 0; k < 64; ++k) {
            bytes[128 + k] = static_cast<unsigned char>(std::max<std::int16_t>(two[0x80 + k], 0));
        }
        return bytes;
    }();
    const __m512i cyrillic_low = _mm512_loadu_si512(tables.data());
    const __m512i cyrillic_high = _mm512_loadu_si512(tables.data() + 64);
    const __m512i latin = _mm512_loadu_si512(tables.data() + 128);
    const __m512i low_six = _mm512_set1_epi8(0x3F);
    std::size_t i = 0;
    // The byte after a block is read too: a lead at its end belongs to the next one.
    while (i + 65 <= size) {
        const __m512i bytes = _mm512_loadu_si512(s + i);
        const __mmask64 high = _mm512_movepi8_mask(bytes);
        if (high == 0) {
            _mm512_storeu_si512(out, bytes);
            out += 64;
            i += 64;
            continue;
        }
        const __m512i next = _mm512_loadu_si512(s + i + 1);
        // Clearing the lowest bit makes D0 and D1 compare equal to D0, so one comparison finds
        // both leads.
        const __mmask64 cyrillic = _mm512_cmpeq_epi8_mask(
            _mm512_and_si512(bytes, _mm512_set1_epi8(static_cast<char>(0xFE))),
            _mm512_set1_epi8(static_cast<char>(0xD0)));
        const __mmask64 signs =
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0xC2)));
        const __mmask64 leads = cyrillic | signs;
        const __mmask64 continuations = _mm512_cmpeq_epi8_mask(
            _mm512_and_si512(bytes, _mm512_set1_epi8(static_cast<char>(0xC0))),
            _mm512_set1_epi8(static_cast<char>(0x80)));
        // A lead in the last byte has its continuation in the next block: it waits for that.
        const bool lead_last = (leads >> 63) != 0;
        // Bit 63 is the block's last byte. When it is a lead it is left out of this block's
        // output, and i then moves by 63 so that the next block starts with it.
        const __mmask64 taken = lead_last ? ~(__mmask64{1} << 63) : ~__mmask64{0};
        // The first test rejects a byte above 0x7F that is neither a known lead nor a
        // continuation, such as E2. The second wants a continuation right after each lead and
        // nowhere else; the shift drops a lead in bit 63, whose continuation is outside the block.
        if ((leads | continuations) != high || (leads << 1) != continuations) {
            break;
        }
        // Loading one byte further on puts each continuation in the lane of its lead, and its low
        // six bits are the table position.
        const __m512i tail = _mm512_and_si512(next, low_six);
        // D1 leads take the upper half of the Cyrillic table.
        const __m512i index = _mm512_or_si512(
            _mm512_maskz_set1_epi8(_mm512_test_epi8_mask(bytes, _mm512_set1_epi8(1)), 0x40), tail);
        const __m512i mapped = _mm512_mask_blend_epi8(
            signs, _mm512_permutex2var_epi8(cyrillic_low, index, cyrillic_high),
            _mm512_maskz_permutexvar_epi8(~__mmask64{0}, tail, latin));
        // A zero in a lead's lane means the character has no Windows-1251 byte. The block is given
        // up before anything is stored, so the caller goes over it again from the same i.
        if (_mm512_mask_cmpeq_epi8_mask(leads & taken, mapped, _mm512_setzero_si512()) != 0) {
            break;
        }
        // One byte remains per character: ASCII bytes as they are, and leads replaced by their
        // mapped byte. Thirty-two Cyrillic letters fill 64 input bytes and leave 32.
        const __mmask64 keep = ~continuations & taken;
        // All 64 bytes are written, but out moves on only by the number kept, so the next store
        // covers the unused rest.
        _mm512_storeu_si512(
            out, _mm512_maskz_compress_epi8(keep, _mm512_mask_blend_epi8(leads, bytes, mapped)));
        out += _mm_popcnt_u64(_cvtmask64_u64(keep));
        i += lead_last ? 63 : 64;
    }
    return i;
}
#endif

// Windows-1251 text in an encoding, line breaks as they are.
void EncodeText(Encoding encoding, std::string_view text, std::string& output, std::size_t& lost) {
    // Appends to output and leaves what it already holds. Only the one-byte code pages in the
    // default case can add to lost.
    switch (encoding) {
        case Encoding::kWindows1251:
            output.append(text);
            return;
        case Encoding::kUtf8: {
            const auto& forms = Utf8FormsOfWin1251();
            // Three bytes per character is the room for the fixed three-byte copy below, even at
            // the last character; TrimTo gives back what was not used.
            char* out = Extend(output, text.size() * 3);
            for (const char byte : text) {
                const auto& form = forms[static_cast<unsigned char>(byte)];
                std::memcpy(out, form.data(), 3);
                // The fourth element is the length of the form. All three bytes are copied without
                // a branch, and the next character overwrites the surplus: U+0416 is D0 96 and
                // moves out by 2.
                out += form[3];
            }
            TrimTo(output, out);
            return;
        }
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            const bool le = encoding == Encoding::kUtf16Le;
            const auto& table = cp1251::ToUnicodeTable();
            char* out = Extend(output, text.size() * 2);
            for (const char byte : text) {
                // One 16-bit unit is enough for any Windows-1251 character. U+0416 becomes 16 04
                // in little-endian order and 04 16 in big-endian.
                const char16_t c = table[static_cast<unsigned char>(byte)];
                const auto low = static_cast<char>(c & 0xFF);
                const auto high = static_cast<char>(c >> 8);
                *out++ = le ? low : high;
                *out++ = le ? high : low;
            }
            TrimTo(output, out);
            return;
        }
        default: {
            const SingleByte& page = PageOf(encoding);
            const std::size_t at = output.size();
            output.resize(at + text.size());
            ApplyByteMap(page.from_win, text.data(), text.size(), output.data() + at);
            // Losses are counted from the input and not from the '?' bytes in the output, because
            // a question mark in the text itself is no loss.
            for (const char byte : text) {
                lost += !page.encodes[static_cast<unsigned char>(byte)];
            }
            return;
        }
    }
}

// The first CR or LF from `p` on, eight bytes at a time: lines are long beside their breaks.
const char* FindBreak(const char* p, const char* end) {
    // XOR turns a byte equal to the wanted break into 0. Subtracting 1 from that byte sets its
    // high bit while the inverted byte has it set too, so the masked result is nonzero exactly
    // when the word holds a match.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    for (; p + 8 <= end; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t cr = word ^ (kOnes * '\r');
        const std::uint64_t lf = word ^ (kOnes * '\n');
        if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs) {
            break;
        }
    }
    // Finds the exact place within the word that stopped the loop above, or goes through the last
    // bytes when fewer than eight remain. Without a break the result is end.
    while (p < end && *p != '\r' && *p != '\n') {
        ++p;
    }
    return p;
}

// Works without the locale, so bytes above 0x7F pass through unchanged.
char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name without its letter case, blanks, dashes and underscores: "UTF-8", "utf8", "Utf_8".
std::string NameKey(std::string_view name) {
    std::string key;
    for (const char c : name) {
        if (c != '-' && c != '_' && c != ' ') {
            key.push_back(ToLowerAscii(c));
        }
    }
    return key;
}

}  // namespace

std::span<const Encoding> AllEncodings() {
    return kEncodings;
}

std::span<const LineBreaks> AllLineBreaks() {
    return kLineBreaks;
}

std::string_view EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::kWindows1251:
            return "Windows-1251";
        case Encoding::kUtf8:
            return "UTF-8";
        case Encoding::kUtf16Le:
            return "UTF-16 LE";
        case Encoding::kUtf16Be:
            return "UTF-16 BE";
        case Encoding::kKoi8r:
            return "KOI8-R";
        case Encoding::kDos866:
            return "DOS-866";
        case Encoding::kIso88595:
            return "ISO-8859-5";
    }
    return "";
}

std::string_view LineBreaksName(LineBreaks breaks) {
    switch (breaks) {
        case LineBreaks::kCrLf:
            return "CR LF";
        case LineBreaks::kLf:
            return "LF";
        case LineBreaks::kCr:
            return "CR";
    }
    return "";
}

std::optional<Encoding> EncodingByName(std::string_view name) {
    struct Alias {
        std::string_view key;
        Encoding encoding;
    };
    // Keys have to be written as NameKey returns them, in lower case without dashes, underscores
    // or blanks, or they can't match. Each name from EncodingName has its key here: "UTF-16 LE"
    // becomes "utf16le".
    static constexpr Alias kAliases[] = {
        {"windows1251", Encoding::kWindows1251},
        {"cp1251", Encoding::kWindows1251},
        {"win", Encoding::kWindows1251},
        {"utf8", Encoding::kUtf8},
        {"utf16le", Encoding::kUtf16Le},
        {"utf16be", Encoding::kUtf16Be},
        {"koi8r", Encoding::kKoi8r},
        {"koi", Encoding::kKoi8r},
        {"dos866", Encoding::kDos866},
        {"cp866", Encoding::kDos866},
        {"ibm866", Encoding::kDos866},
        {"dos", Encoding::kDos866},
        {"iso88595", Encoding::kIso88595},
        {"iso", Encoding::kIso88595},
    };
    const std::string key = NameKey(name);
    for (const Alias& alias : kAliases) {
        if (alias.key == key) {
            return alias.encoding;
        }
    }
    return std::nullopt;
}

bool TakesByteOrderMark(Encoding encoding) {
    return encoding == Encoding::kUtf8 || IsUtf16(encoding);
}

// The mark's length also tells FileDecoder how many bytes to skip.
std::string_view ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf8:
            return "\xEF\xBB\xBF";
        case Encoding::kUtf16Le:
            return "\xFF\xFE";
        case Encoding::kUtf16Be:
            return "\xFE\xFF";
        default:
            return "";
    }
}

bool StartsWithByteOrderMark(std::string_view bytes, Encoding encoding) {
    const std::string_view mark = ByteOrderMark(encoding);
    // Any text starts with an empty prefix, so an encoding without a mark has to be ruled out
    // first.
    return !mark.empty() && bytes.starts_with(mark);
}

// The tests go from the surest to the least sure, and the first that succeeds decides. UTF-16 is
// recognised by its mark alone.
FileFormat DetectEncoding(std::string_view start) {
    FileFormat format;
    for (const Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16Le, Encoding::kUtf16Be}) {
        if (StartsWithByteOrderMark(start, encoding)) {
            format.encoding = encoding;
            format.byte_order_mark = true;
            return format;
        }
    }
    const std::string_view sample = start.substr(0, kDetectionSample);
    const bool high = std::any_of(sample.begin(), sample.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Pure ASCII says nothing about the encoding, so the default Windows-1251 stays.
    if (!high) {
        return format;
    }
    // This comes before the Cyrillic detector because text in a one-byte code page rarely happens
    // to form valid UTF-8 sequences. The sample is known to hold a byte above 0x7F at this point.
    if (IsValidUtf8(sample, true)) {
        format.encoding = Encoding::kUtf8;
        return format;
    }
    const Detection detection = DetectReading(start);
    if (detection.found) {
        switch (detection.reading) {
            case Reading::kKoi8r:
                format.encoding = Encoding::kKoi8r;
                break;
            case Reading::kDos866:
                format.encoding = Encoding::kDos866;
                break;
            case Reading::kIso88595:
                format.encoding = Encoding::kIso88595;
                break;
            default:
                break;
        }
    }
    return format;
}

LineBreaks BreakCount::Most() const {
    // The comparisons settle the ties: CR LF wins any tie it is part of, and LF wins over CR. With
    // 2 CR LF, 3 LF and 3 CR the answer is LF.
    if (lf > crlf && lf >= cr) {
        return LineBreaks::kLf;
    }
    if (cr > crlf && cr > lf) {
        return LineBreaks::kCr;
    }
    return LineBreaks::kCrLf;
}

bool BreakCount::Mixed() const {
    return (crlf > 0) + (lf > 0) + (cr > 0) > 1;
}

// ---------------------------------------------------------------------------------------------
// FileDecoder

FileDecoder::FileDecoder(Encoding encoding, bool skip_byte_order_mark, OnLoss on_loss,
                         bool keep_breaks)
    : encoding_(encoding),
      on_loss_(on_loss),
      keep_breaks_(keep_breaks),
      mark_left_(skip_byte_order_mark ? ByteOrderMark(encoding).size() : 0) {}

// With kStop the first loss is recorded and the result is false. With kReplace kInvalid throws,
// while kOutside is counted and gives true, after which the caller supplies the '?'. So loss_
// stays kNone throughout a kReplace decoding, and lost_ stays 0 in a kStop one.
bool FileDecoder::Lose(Loss loss, std::size_t offset) {
    if (on_loss_ == OnLoss::kStop) {
        if (loss_ == Loss::kNone) {
            loss_ = loss;
            loss_offset_ = offset;
        }
        return false;
    }
    if (loss == Loss::kInvalid) {
        throw DecodeError(offset, IsUtf16(encoding_) ? "is not UTF-16: an unpaired surrogate"
                                                     : "is not UTF-8: an invalid sequence");
    }
    ++lost_;
    return true;
}

// Every character is decoded and encoded back at once, and taken only when its bytes come back:
// the decoding proves, as it goes, that an unchanged save gives the file again.
std::size_t FileDecoder::DecodeUtf8Range(const unsigned char* s, std::size_t i, std::size_t to,
                                         std::size_t offset, char*& out) {
    const auto& bytes = cp1251::FromUnicodeOrQuestionTable();
    const auto& forms = Utf8FormsOfWin1251();
    const std::int16_t* const two = TwoByteCharacters().data();
#ifdef ORVANEL_X86_SIMD
    // The instructions are chosen at run time, since a binary built with the vector code may run
    // on a processor without them.
    const bool vectors = HaveAvx512Vbmi() && HaveAvx512Vbmi2();
#else
    const bool vectors = false;
#endif
    while (i < to) {
#ifdef ORVANEL_X86_SIMD
        if (vectors) {
            // May return 0 when the first block doesn't suit it; the scalar code below then makes
            // the progress.
            i += DecodeUtf8Vbmi(s + i, to - i, out);
        }
#endif
        // After a block the vectors leave, a block's worth one by one, then the vectors again.
        const std::size_t plain_to = vectors ? std::min(to, i + 64) : to;
        // ASCII and two-byte characters (all of Cyrillic among them) without a branch between
        // them, which the blanks between words would keep mispredicting. The table holds only
        // characters whose byte is written back as the same two bytes.
        char* o = out;  // a local, which the stores cannot alias
        // Two bytes are needed in each round, so b1 is within the input. The last byte is left to
        // the slower path below.
        while (i + 1 < plain_to) {
            // Eight bytes that are four Cyrillic letters (leads D0/D1), looked up side by side.
            if (i + 8 <= to) {
                std::uint64_t word;
                std::memcpy(&word, s + i, 8);
                // In little-endian order the mask tests bytes 0, 2, 4 and 6 for a D0 or D1 lead
                // and bytes 1, 3, 5 and 7 for a continuation. The step is bounded by to and not by
                // plain_to, so i may end a few bytes past plain_to.
                if ((word & 0xC0FEC0FEC0FEC0FEULL) == 0x80D080D080D080D0ULL) {
                    const std::int16_t c0 = two[((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F)];
                    const std::int16_t c1 = two[((s[i + 2] & 0x1F) << 6) | (s[i + 3] & 0x3F)];
                    const std::int16_t c2 = two[((s[i + 4] & 0x1F) << 6) | (s[i + 5] & 0x3F)];
                    const std::int16_t c3 = two[((s[i + 6] & 0x1F) << 6) | (s[i + 7] & 0x3F)];
                    // The OR is negative if any of the four is -1. The letters then go one at a
                    // time, so that the missing one is found at its own offset.
                    if ((c0 | c1 | c2 | c3) >= 0) {
                        o[0] = static_cast<char>(c0);
                        o[1] = static_cast<char>(c1);
                        o[2] = static_cast<char>(c2);
                        o[3] = static_cast<char>(c3);
                        o += 4;
                        i += 8;
                        continue;
                    }
                }
            }
            const unsigned char b0 = s[i];
            const unsigned char b1 = s[i + 1];
            // Five and six masked bits give at most 0x7FF, so the lookup stays inside the table
            // for any two bytes. For ASCII the result is simply not used.
            const std::int16_t byte = two[((b0 & 0x1F) << 6) | (b1 & 0x3F)];
            const bool ascii = b0 < 0x80;
            const bool pair = (b0 & 0xE0) == 0xC0 && (b1 & 0xC0) == 0x80 && byte >= 0;
            if (!(ascii | pair)) {
                break;
            }
            *o++ = static_cast<char>(ascii ? b0 : byte);
            i += ascii ? 1 : 2;
        }
        out = o;
        if (i == to) {
            break;
        }
        // The scalar stretch ran out without meeting anything difficult, so the vectors get
        // another try. At least 63 bytes have been taken since their last one, so the loop moves
        // forward.
        if (i + 1 >= plain_to && plain_to < to) {
            continue;
        }
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t length = utf8::SequenceLength(lead);
        if (length == 0) {
            // For kInvalid, Lose returns false or throws, so the loop can't come round again with
            // the same i.
            if (!Lose(Loss::kInvalid, offset + i)) {
                break;
            }
            continue;
        }
        // A character cut by the end is not a loss yet. It stays unconsumed, and Feed carries it
        // over to the next piece.
        if (i + length > to) {
            break;
        }
        const long code = utf8::CodePoint(s + i, length);
        if (code < 0) {
            if (!Lose(Loss::kInvalid, offset + i)) {
                break;
            }
            continue;
        }
        // The table ends at U+FFFF, so higher code points such as emoji take '?' directly.
        const unsigned char byte = code <= 0xFFFF ? bytes[static_cast<std::size_t>(code)] : '?';
        const auto& form = forms[byte];
        // A character Windows-1251 lacks arrives here as '?', whose form is one byte long, so the
        // lengths differ. The euro sign E2 82 AC becomes 0x88, whose form is the same three bytes,
        // and is accepted.
        if (static_cast<std::size_t>(form[3]) != length ||
            std::memcmp(form.data(), s + i, length)) {
            if (!Lose(Loss::kOutside, offset + i)) {
                break;
            }
            *out++ = '?';
        } else {
            *out++ = static_cast<char>(byte);
        }
        i += length;
    }
    return i;
}

std::size_t FileDecoder::DecodeUtf8(std::string_view input, std::size_t offset,
                                    std::string& output) {
    const auto* s = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    // A character is never longer in Windows-1251 than in UTF-8.
    char* out = Extend(output, n);
    const std::size_t i = DecodeUtf8Range(s, 0, n, offset, out);
    TrimTo(output, out);
    return i;
}

std::size_t FileDecoder::DecodeUtf16(std::string_view input, std::size_t offset,
                                     std::string& output) {
    const auto* s = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    const bool le = encoding_ == Encoding::kUtf16Le;
    // Reads two bytes, so the caller has to make sure that at + 1 is inside the input.
    const auto unit = [&](std::size_t at) {
        return static_cast<char16_t>(le ? s[at] | (s[at + 1] << 8) : (s[at] << 8) | s[at + 1]);
    };
    const auto& bytes = cp1251::FromUnicodeOrQuestionTable();
    const auto& back = cp1251::ToUnicodeTable();
    // Each 16-bit unit gives at most one byte, and a surrogate pair gives a single '?'.
    char* out = Extend(output, n / 2);
    std::size_t i = 0;
    while (i + 2 <= n) {
        const char16_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            // The second half of the pair may come with the next piece, so the high surrogate is
            // left unconsumed. This check also keeps unit(i + 2) below within the input.
            if (c <= 0xDBFF && i + 4 > n) {
                break;
            }
            // A proper pair is a real character beyond U+FFFF, which Windows-1251 can't hold. A
            // lone half is not text at all and counts as invalid.
            const bool paired = c <= 0xDBFF && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF;
            if (!Lose(paired ? Loss::kOutside : Loss::kInvalid, offset + i)) {
                break;
            }
            *out++ = '?';
            i += paired ? 4 : 2;
            continue;
        }
        const unsigned char byte = bytes[c];
        // A character without a counterpart was turned into '?', which maps back to U+003F and so
        // differs from c. A real question mark passes.
        if (back[byte] != c) {
            if (!Lose(Loss::kOutside, offset + i)) {
                break;
            }
            *out++ = '?';
        } else {
            *out++ = static_cast<char>(byte);
        }
        i += 2;
    }
    TrimTo(output, out);
    return i;
}

std::size_t FileDecoder::DecodeUnits(std::string_view input, std::size_t offset,
                                     std::string& output) {
    if (encoding_ == Encoding::kUtf8) {
        return DecodeUtf8(input, offset, output);
    }
    if (IsUtf16(encoding_)) {
        return DecodeUtf16(input, offset, output);
    }
    const SingleByte& page = PageOf(encoding_);
    std::size_t good = input.size();
    // With kStop the loop ends at the first byte that doesn't round-trip, and only the bytes
    // before it are converted. With kReplace it runs to the end and only counts, since to_win
    // already holds '?' for characters Windows-1251 lacks.
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!page.decodes[static_cast<unsigned char>(input[i])] &&
            !Lose(Loss::kOutside, offset + i)) {
            good = i;
            break;
        }
    }
    const std::size_t at = output.size();
    output.resize(at + good);
    ApplyByteMap(page.to_win, input.data(), good, output.data() + at);
    return good;
}

void FileDecoder::Feed(std::string_view input, std::string& output) {
    if (loss_ != Loss::kNone && on_loss_ == OnLoss::kStop) {
        return;
    }
    // The mark may be spread over several pieces, so mark_left_ keeps what remains. The bytes are
    // dropped without being compared, so the caller has to know that the mark is there. They still
    // count in consumed_, which keeps loss offsets relative to the start of the file.
    const std::size_t skip = std::min(mark_left_, input.size());
    mark_left_ -= skip;
    consumed_ += skip;
    input.remove_prefix(skip);
    // The bytes are already in the target encoding, so nothing can be lost or cut and only the
    // breaks need work.
    if (encoding_ == Encoding::kWindows1251) {
        consumed_ += input.size();
        Normalize(input, output);
        return;
    }
    decoded_.clear();
    std::size_t used = 0;
    if (!carry_.empty()) {
        // The character cut by the last piece, with as many bytes of this one as any needs.
        std::string joined = carry_;
        joined.append(input.substr(0, 4));
        // consumed_ already includes the carried bytes, so going back by their number gives the
        // offset of the cut character.
        const std::size_t start = consumed_ - carry_.size();
        const std::size_t done = DecodeUnits(joined, start, decoded_);
        // Still incomplete. A carried byte and four more would complete any character, so this
        // piece was shorter than four bytes and joined holds all of it. For E2 followed by a piece
        // of just 82, the carry becomes E2 82.
        if (done == 0 && loss_ == Loss::kNone) {
            carry_ = std::move(joined);
            consumed_ += input.size();
            return;
        }
        // The part of this piece already decoded together with the carry. With carry D0 and input
        // 96 41 42 D0 97, joined is D0 96 41 42 D0, done is 4 and used is 3, so the rest starts at
        // the second D0.
        used = done > carry_.size() ? done - carry_.size() : 0;
        carry_.clear();
    }
    if (loss_ == Loss::kNone || on_loss_ == OnLoss::kReplace) {
        const std::string_view rest = input.substr(used);
        const std::size_t done = DecodeUnits(rest, consumed_ + used, decoded_);
        if (loss_ == Loss::kNone || on_loss_ == OnLoss::kReplace) {
            // What DecodeUnits left is the start of a cut character. After a loss in kStop nothing
            // is carried, so Finish keeps the recorded offset.
            carry_.assign(rest.substr(done));
        }
    }
    consumed_ += input.size();
    // Text decoded before a loss is still delivered.
    Normalize(decoded_, output);
}

void FileDecoder::Finish(std::string& output) {
    // No more input can complete the carried character, so it counts as invalid at its first byte:
    // an exception with kReplace, a recorded loss with kStop.
    if (!carry_.empty() && (loss_ == Loss::kNone || on_loss_ == OnLoss::kReplace)) {
        if (on_loss_ == OnLoss::kReplace) {
            throw DecodeError(consumed_ - carry_.size(),
                              IsUtf16(encoding_) ? "is not UTF-16: a character cut by the end"
                                                 : "is not UTF-8: a character cut by the end");
        }
        loss_ = Loss::kInvalid;
        loss_offset_ = consumed_ - carry_.size();
    }
    // No LF can follow any more, so the held CR was a break of its own.
    if (pending_cr_) {
        pending_cr_ = false;
        ++breaks_.cr;
        output.append("\r\n");
    }
}

void FileDecoder::Normalize(std::string_view text, std::string& output) {
    if (text.empty()) {
        return;
    }
    // The breaks are not counted on this path, so breaks() stays at zero.
    if (keep_breaks_) {
        output.append(text);
        last_ = text.back();
        return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    // Settles a CR that ended the last piece. "a\r" followed by "\nb" counts as one CR LF and
    // gives "a\r\nb", not two breaks.
    if (pending_cr_) {
        pending_cr_ = false;
        if (*p == '\n') {
            ++breaks_.crlf;
            ++p;
        } else {
            ++breaks_.cr;
        }
        output.append("\r\n");
    }
    // Start of the text not yet copied; whole stretches between breaks are appended at once.
    const char* run = p;
    while (p < end) {
        p = FindBreak(p, end);
        if (p == end) {
            break;
        }
        const char c = *p;
        output.append(run, static_cast<std::size_t>(p - run));
        if (c == '\n') {
            ++breaks_.lf;
            ++p;
        } else if (p + 1 == end) {
            // Whether this is CR or CR LF depends on the next byte, so neither the count nor the
            // output is touched until Feed or Finish knows.
            pending_cr_ = true;
            run = ++p;
            break;
        } else if (p[1] == '\n') {
            ++breaks_.crlf;
            p += 2;
        } else {
            ++breaks_.cr;
            ++p;
        }
        output.append("\r\n");
        run = p;
    }
    output.append(run, static_cast<std::size_t>(end - run));
    // Taken from the input and not from the output, so a CR still held back also counts as a final
    // break.
    last_ = text.back();
}

// ---------------------------------------------------------------------------------------------
// FileEncoder

FileEncoder::FileEncoder(const FileFormat& format) : format_(format) {}

void FileEncoder::Encode(std::string_view text, std::string& output) {
    // The mark goes out once, ahead of the first text. An empty text triggers it too, which is how
    // Finish gives an empty document its mark.
    if (!started_) {
        started_ = true;
        if (format_.byte_order_mark) {
            output.append(ByteOrderMark(format_.encoding));
        }
    }
    EncodeText(format_.encoding, text, output, lost_);
}

void FileEncoder::Feed(std::string_view input, std::string& output) {
    // The text is passed on as it is, so a lone LF or CR in it would also stay.
    if (format_.breaks == LineBreaks::kCrLf) {
        Encode(input, output);
        return;
    }
    const char mark = format_.breaks == LineBreaks::kLf ? '\n' : '\r';
    broken_.clear();
    const char* p = input.data();
    const char* const end = p + input.size();
    // An empty piece leaves the CR waiting, since it doesn't show what follows.
    if (pending_cr_ && p < end) {
        pending_cr_ = false;
        broken_.push_back(mark);
        // Skips the LF of a pair split between two pieces; its mark has just been written.
        p += *p == '\n';
    }
    const char* run = p;
    while (p < end) {
        const char c = *p;
        if (c != '\r' && c != '\n') {
            ++p;
            continue;
        }
        broken_.append(run, static_cast<std::size_t>(p - run));
        if (c == '\r' && p + 1 == end) {
            pending_cr_ = true;
            run = ++p;
            break;
        }
        // A CR in the last position was dealt with above, so p[1] is readable here. Either way one
        // mark replaces the break: "a\r\nb" becomes "a\nb" for LF.
        p += c == '\r' && p[1] == '\n' ? 2 : 1;
        broken_.push_back(mark);
        run = p;
    }
    broken_.append(run, static_cast<std::size_t>(end - run));
    Encode(broken_, output);
}

void FileEncoder::Finish(std::string& output) {
    std::string rest;
    if (pending_cr_) {
        pending_cr_ = false;
        rest.push_back(format_.breaks == LineBreaks::kLf ? '\n' : '\r');
    }
    // Called even when rest is empty, because Encode may still have the byte-order mark to write.
    Encode(rest, output);
}

bool Encodable(Encoding encoding, unsigned char byte) {
    return encoding == Encoding::kWindows1251 || encoding == Encoding::kUtf8 || IsUtf16(encoding) ||
           PageOf(encoding).encodes[byte];
}

void UnencodableFinder::Feed(std::string_view text) {
    // Each Windows-1251 character has a form in these encodings, so the text isn't scanned and
    // line_ stays at 1.
    if (encoding_ == Encoding::kUtf8 || IsUtf16(encoding_) || encoding_ == Encoding::kWindows1251) {
        consumed_ += text.size();
        return;
    }
    const SingleByte& page = PageOf(encoding_);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            // Lines are counted by LF alone, so CR LF adds one, and characters after the LF belong
            // to the next line.
            ++line_;
        } else if (!page.encodes[byte]) {
            ++count_;
            // Only the first keep_ places are stored, while count_ goes on to the full number.
            // Their offsets run from the start of the whole text, not of this piece.
            if (first_.size() < keep_) {
                first_.push_back({consumed_ + i, line_, byte});
            }
        }
    }
    consumed_ += text.size();
}

}  // namespace transform
