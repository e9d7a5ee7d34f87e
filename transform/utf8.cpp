/*
 * Converts between UTF-8 and Windows-1251 in pieces or as a whole, and checks whether bytes are
 * valid UTF-8. Decoding copies ASCII runs, looks two-byte characters up in a table and leaves the
 * rest to DecodeOne. A character split between two Feed calls waits in pending_, so Finish must
 * follow the last piece to report one that never got completed. Encoding needs no such state,
 * since each byte maps to its own sequence through a table built once.
 */
#include "transform/utf8.h"

#include <cstring>

#include "transform/cp1251.h"
#include "transform/decode_error.h"
#include "transform/utf8_sequence.h"

namespace transform {
namespace {

// Bytes below 0x80 come in long runs in most texts: copied eight at a time.
std::size_t AsciiRun(const char* s, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // The copy through memcpy allows any alignment. A set top bit in one of the eight bytes
        // marks a byte of 0x80 or more.
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    // Finds the exact end of the run inside the word that stopped the loop above, and handles the
    // last bytes when fewer than eight are left.
    while (i < size && static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

std::size_t Utf8ToWinTransform::DecodeOne(std::string_view bytes, std::size_t offset,
                                          std::string& output) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = utf8::SequenceLength(s[0]);
    if (length == 0) {
        throw DecodeError(offset, "is not UTF-8: a byte that starts no character");
    }
    // Zero asks the caller for more bytes. It isn't an error yet, as the rest may come with the
    // next piece.
    if (length > bytes.size()) {
        return 0;
    }
    const long code = utf8::CodePoint(s, length);
    if (code < 0) {
        throw DecodeError(offset, "is not UTF-8: an invalid sequence");
    }
    // The range is checked before the cast, which would cut a larger code: U+10041 would turn into
    // U+0041, the letter "A".
    if (code <= 0xFFFF && cp1251::Representable(static_cast<char16_t>(code))) {
        output.push_back(static_cast<char>(cp1251::FromUnicode(static_cast<char16_t>(code))));
    } else {
        output.push_back('?');
        ++lost_;
    }
    return length;
}

void Utf8ToWinTransform::Feed(std::string_view input, std::string& output) {
    std::size_t i = 0;
    // A sequence cut at the end of the last piece is completed first.
    while (!pending_.empty() && i < input.size()) {
        // Bytes are added one at a time until DecodeOne accepts the sequence, so none of the next
        // character is taken. If the input ends first, pending_ stays for the next call and keeps
        // its original offset for error messages.
        pending_.push_back(input[i++]);
        if (DecodeOne(pending_, pending_offset_, output) > 0) {
            pending_.clear();
        }
    }
    // One output byte per character at most, so the remaining input size is enough.
    output.reserve(output.size() + input.size() - i);
    const auto& bytes = cp1251::FromUnicodeOrQuestionTable();
    while (i < input.size()) {
        const std::size_t run = AsciiRun(input.data() + i, input.size() - i);
        output.append(input.data() + i, run);
        i += run;
        if (i == input.size()) {
            break;
        }
        // Two-byte characters (all of Cyrillic) by one table lookup, without the general path.
        const auto lead = static_cast<unsigned char>(input[i]);
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < input.size() &&
            (static_cast<unsigned char>(input[i + 1]) & 0xC0) == 0x80) {
            // The bytes D0 90 give (0x10 << 6) | 0x10 = 0x410, the letter А.
            const auto code = static_cast<char16_t>(
                ((lead & 0x1F) << 6) | (static_cast<unsigned char>(input[i + 1]) & 0x3F));
            const unsigned char byte = bytes[code];
            output.push_back(static_cast<char>(byte));
            // The comparison adds 1 when the table had no form for the character.
            lost_ += byte == '?' && code != u'?';
            i += 2;
            continue;
        }
        // The offset counts from the start of the whole input, not of this piece.
        const std::size_t used = DecodeOne(input.substr(i), consumed_ + i, output);
        if (used == 0) {
            pending_.assign(input.substr(i));
            pending_offset_ = consumed_ + i;
            i = input.size();
            break;
        }
        i += used;
    }
    // Updated last, because the offsets above need the count from before this piece.
    consumed_ += input.size();
}

void Utf8ToWinTransform::Finish(std::string&) {
    if (!pending_.empty()) {
        throw DecodeError(pending_offset_, "is not UTF-8: a character cut by the end");
    }
}

const std::array<std::array<char, 4>, 256>& Utf8FormsOfWin1251() {
    static const auto forms = [] {
        std::array<std::array<char, 4>, 256> all{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp1251::ToUnicode(static_cast<unsigned char>(b));
            auto& f = all[static_cast<std::size_t>(b)];
            if (c < 0x80) {
                f = {static_cast<char>(c), 0, 0, 1};
            } else if (c < 0x800) {
                // U+0410 becomes D0 90 with length 2.
                f = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0,
                     2};
            } else {
                // The euro sign, U+20AC, becomes E2 82 AC with length 3.
                f = {static_cast<char>(0xE0 | (c >> 12)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F)), 3};
            }
        }
        return all;
    }();
    return forms;
}

void WinToUtf8Transform::Feed(std::string_view input, std::string& output) {
    const auto& forms = Utf8FormsOfWin1251();
    // Room for the longest case, three bytes per input byte.
    char* out = Extend(output, input.size() * 3);
    for (const char byte : input) {
        const auto& form = forms[static_cast<unsigned char>(byte)];
        // Copying a fixed three bytes avoids a branch on the length. The pointer moves only by the
        // real length, so the next character overwrites the surplus and TrimTo cuts it off at the
        // end.
        std::memcpy(out, form.data(), 3);
        out += form[3];
    }
    TrimTo(output, out);
}

Utf8Conversion Utf8ToWin(std::string_view text) {
    Utf8ToWinTransform transform;
    Utf8Conversion result;
    result.text = RunWhole(transform, text);
    // The count is complete only after the whole text has run through.
    result.lost = transform.lost();
    return result;
}

std::string WinToUtf8(std::string_view text) {
    WinToUtf8Transform transform;
    return RunWhole(transform, text);
}

bool IsValidUtf8(std::string_view text, bool allow_cut_end) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        i += AsciiRun(text.data() + i, text.size() - i);
        if (i == text.size()) {
            break;
        }
        const std::size_t length = utf8::SequenceLength(s[i]);
        if (length == 0) {
            return false;
        }
        // Tested before CodePoint, which reads all `length` bytes and would run past the end of
        // the text.
        if (i + length > text.size()) {
            return allow_cut_end;
        }
        if (utf8::CodePoint(s + i, length) < 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace transform
