/*
 * Encodes and decodes lines that each begin with a sign for their byte count. The encoder holds
 * the start of its input back: up to kMaxSingleLine bytes become one line in Finish, and anything
 * longer is split into lines of kLineBytes. The decoder moves by states from length sign to signs
 * to line end, and a line that does not hold exactly kLineBytes is the last. A fault in the first
 * line throws DecodeError, while one in a later line just ends the decoding and keeps the lines
 * before it.
 */
#include "transform/counted_codec.h"

#include <algorithm>

#include "transform/decode_error.h"
#include "transform/group_codec.h"

namespace transform {
namespace {

// Length sign, signs and the line break before it.
constexpr std::size_t kMaxLineSigns = 2 + 1 + 84;

}  // namespace

// The size must be below 64, as a single sign holds it. The break is written before each line but
// the first, so the output does not end with one.
char* CountedEncoder::WriteLine(const unsigned char* bytes, std::size_t size, char* out) {
    if (!first_line_) {
        *out++ = '\r';
        *out++ = '\n';
    }
    first_line_ = false;
    *out++ = alphabet_.Sign(static_cast<unsigned>(size));
    out = EncodeGroups(alphabet_, bytes, size / 3, out);
    if (size % 3 != 0) {
        out = EncodeTail(alphabet_, alphabet_.Sign(0), bytes + size / 3 * 3, size % 3, out);
    }
    return out;
}

void CountedEncoder::FeedLines(const unsigned char* bytes, std::size_t size, std::string& output) {
    // The held and new bytes together complete (line_size_ + size) / kLineBytes lines, and the
    // room has one line to spare.
    char* out = Extend(output, ((line_size_ + size) / kLineBytes + 1) * kMaxLineSigns);
    if (line_size_ > 0) {
        const std::size_t take = std::min(size, kLineBytes - line_size_);
        std::copy(bytes, bytes + take, line_ + line_size_);
        line_size_ += take;
        bytes += take;
        size -= take;
        if (line_size_ == kLineBytes) {
            out = WriteLine(line_, kLineBytes, out);
            line_size_ = 0;
        }
    }
    for (; size >= kLineBytes; bytes += kLineBytes, size -= kLineBytes) {
        out = WriteLine(bytes, kLineBytes, out);
    }
    // Either the held line is still short and size is 0 by now, or line_size_ is 0 and the rest
    // starts a new line.
    std::copy(bytes, bytes + size, line_ + line_size_);
    line_size_ += size;
    TrimTo(output, out);
}

void CountedEncoder::Feed(std::string_view input, std::string& output) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t size = input.size();
    if (!split_) {
        const std::size_t take = std::min(size, sizeof head_ - head_size_);
        std::copy(bytes, bytes + take, head_ + head_size_);
        head_size_ += take;
        bytes += take;
        size -= take;
        // This relies on head_ having room for more than kMaxSingleLine bytes: a count within the
        // limit then means that the input was taken whole.
        if (head_size_ <= kMaxSingleLine) {
            return;
        }
        split_ = true;
        FeedLines(head_, head_size_, output);
    }
    FeedLines(bytes, size, output);
}

void CountedEncoder::Finish(std::string& output) {
    char* out = Extend(output, kMaxSingleLine / 3 * 4 + 8);
    // Empty input still gives a line, which is just the sign for 0. After a split, input that
    // ended on a full line adds nothing here.
    if (!split_) {
        out = WriteLine(head_, head_size_, out);
    } else if (line_size_ > 0) {
        out = WriteLine(line_, line_size_, out);
    }
    TrimTo(output, out);
}

CountedDecoder::CountedDecoder(const Alphabet& alphabet, bool blanks_are_zero) {
    for (int c = 0; c < 256; ++c) {
        values_[c] = alphabet.Value(static_cast<unsigned char>(c));
    }
    if (blanks_are_zero) {
        // In the uuencode alphabet the backquote is 0, so the blank becomes 0 too. In an alphabet
        // without a backquote the blank stays outside it.
        values_[static_cast<unsigned char>(' ')] = values_[static_cast<unsigned char>('`')];
    }
}

void CountedDecoder::StartLine(unsigned char c) {
    const unsigned char value = values_[c];
    // A count of 0 is accepted in the first line, where it stands for empty data; later it ends
    // the text.
    if (value == Alphabet::kNotASign || (!first_line_ && value == 0)) {
        if (first_line_) {
            throw DecodeError(position_, DescribeByte(c) + " is not a length sign");
        }
        state_ = State::kEnded;
        return;
    }
    count_ = value;
    // One byte left over needs two signs and two need three: a count of 10 gives 3 * 4 + 2 = 14
    // signs.
    data_signs_ = count_ / 3 * 4 + (count_ % 3 == 0 ? 0 : count_ % 3 + 1);
    signs_size_ = 0;
    state_ = State::kSigns;
}

// The line's signs are complete and all of the alphabet: decode them.
// The line's signs are all of the alphabet. The signs that would only fill its last group are
// never looked at, as if they were the decoder's fill: the line yields exactly its count.
void CountedDecoder::EndLine(std::string& output) {
    char* out = Extend(output, count_);
    const unsigned char* v = values_of_line_;
    for (std::size_t g = 0; g < count_ / 3; ++g, v += 4, out += 3) {
        out[0] = static_cast<char>(v[0] << 2 | v[1] >> 4);
        out[1] = static_cast<char>((v[1] & 15) << 4 | v[2] >> 2);
        out[2] = static_cast<char>((v[2] & 3) << 6 | v[3]);
    }
    if (count_ % 3 > 0) {
        *out++ = static_cast<char>(v[0] << 2 | v[1] >> 4);
    }
    if (count_ % 3 > 1) {
        *out++ = static_cast<char>((v[1] & 15) << 4 | v[2] >> 2);
    }
    TrimTo(output, out);
    first_line_ = false;
    state_ = count_ == CountedEncoder::kLineBytes ? State::kLineEnd : State::kEnded;
}

void CountedDecoder::Step(unsigned char c, std::string& output) {
    switch (state_) {
        case State::kAfterCr:
            // The state is set before falling through, so a CR without LF also ends a line and c
            // is read as the next length sign.
            state_ = State::kLength;
            if (c == '\n') {
                return;
            }
            [[fallthrough]];
        case State::kLength:
            StartLine(c);
            // A count of 0 has no signs to wait for. Left in kSigns, the line would make Finish
            // report missing signs.
            if (state_ == State::kSigns && data_signs_ == 0) {
                EndLine(output);
            }
            return;
        case State::kLineEnd:
            if (c == '\r') {
                state_ = State::kAfterCr;
            } else if (c == '\n') {
                state_ = State::kLength;
            }
            return;
        case State::kSigns:
        case State::kEnded:
            return;
    }
}

std::size_t CountedDecoder::TakeSigns(std::string_view input, std::string& output) {
    const std::size_t take = std::min(input.size(), data_signs_ - signs_size_);
    const auto* signs = reinterpret_cast<const unsigned char*>(input.data());
    unsigned seen = 0;
    for (std::size_t i = 0; i < take; ++i) {
        const unsigned char value = values_[signs[i]];
        values_of_line_[signs_size_ + i] = value;
        seen |= value;
    }
    // Signs are 0 to 63, so the two top bits are set only if some value was kNotASign. One test
    // after the loop thus covers the whole run.
    if ((seen & 0xC0) != 0) {
        const std::size_t bad =
            std::find(values_of_line_ + signs_size_, values_of_line_ + signs_size_ + take,
                      Alphabet::kNotASign) -
            (values_of_line_ + signs_size_);
        if (first_line_) {
            throw DecodeError(position_ + bad,
                              DescribeByte(signs[bad]) + " is not a sign of the alphabet");
        }
        // Only EndLine writes output, so nothing of the broken line comes out, not even its good
        // signs.
        state_ = State::kEnded;
        return bad;
    }
    signs_size_ += take;
    position_ += take;
    if (signs_size_ == data_signs_) {
        EndLine(output);
    }
    return take;
}

void CountedDecoder::Feed(std::string_view input, std::string& output) {
    std::size_t i = 0;
    while (i < input.size() && state_ != State::kEnded) {
        if (state_ == State::kSigns) {
            // A line's signs in one run, without going through the states for each.
            i += TakeSigns(input.substr(i), output);
            continue;
        }
        if (state_ == State::kLineEnd) {
            // Whatever follows the counted signs, such as fill signs, is skipped unchecked up to
            // the line break.
            const std::size_t end = std::min(input.find_first_of("\r\n", i), input.size());
            position_ += end - i;
            i = end;
            if (i == input.size()) {
                break;
            }
        }
        Step(static_cast<unsigned char>(input[i++]), output);
        // Counted after Step, so that an error thrown there gives the offset of the byte at fault.
        ++position_;
    }
}

void CountedDecoder::Finish(std::string&) {
    // Only a first line cut short is an error; a later one is dropped without a word.
    if (first_line_ && state_ == State::kSigns) {
        throw DecodeError(position_, "the line holds " + std::to_string(signs_size_) +
                                         " signs where its length sign counts " +
                                         std::to_string(count_) + " bytes");
    }
}

std::string CountedEncode(std::string_view bytes, const Alphabet& alphabet) {
    CountedEncoder encoder(alphabet);
    return RunWhole(encoder, bytes);
}

std::string CountedDecode(std::string_view signs, const Alphabet& alphabet, bool blanks_are_zero) {
    CountedDecoder decoder(alphabet, blanks_are_zero);
    return RunWhole(decoder, signs);
}

}  // namespace transform
