#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transform/chunk_transform.h"

// A file's own form, against the editor's: the editor always holds Windows-1251 bytes whose line
// breaks are CR LF, a file may hold the same text in another encoding, behind a byte-order mark,
// with other breaks. Reading decodes into the editor's form, writing encodes back, both in pieces.
namespace transform {

enum class Encoding : unsigned char {
    kWindows1251,
    kUtf8,
    kUtf16Le,
    kUtf16Be,
    kKoi8r,
    kDos866,
    kIso88595,
};

enum class LineBreaks : unsigned char { kCrLf, kLf, kCr };

struct FileFormat {
    Encoding encoding = Encoding::kWindows1251;
    bool byte_order_mark = false;
    LineBreaks breaks = LineBreaks::kCrLf;
    // A file whose last line ends without a break is written back without one; a new document's
    // last line gets one.
    bool final_break = true;

    bool operator==(const FileFormat&) const = default;
};

// Every encoding, in the order menus list them.
std::span<const Encoding> AllEncodings();
std::span<const LineBreaks> AllLineBreaks();

// "Windows-1251", "UTF-8", "UTF-16 LE", "UTF-16 BE", "KOI8-R", "DOS-866", "ISO-8859-5".
std::string_view EncodingName(Encoding encoding);
// "CR LF", "LF", "CR".
std::string_view LineBreaksName(LineBreaks breaks);
// An encoding by its name as people write it ("utf-8", "UTF8", "koi8-r", "cp866", "cp1251", ...),
// letter case and the dash not minded.
std::optional<Encoding> EncodingByName(std::string_view name);

// UTF-8 and UTF-16 may start with a byte-order mark; the code pages have none.
bool TakesByteOrderMark(Encoding encoding);
std::string_view ByteOrderMark(Encoding encoding);
bool StartsWithByteOrderMark(std::string_view bytes, Encoding encoding);

// The encoding of a file by its first bytes (kDetectionSample of them, or all of a shorter file):
// a byte-order mark; then UTF-8 when the bytes hold a sequence of more than one byte and none
// that is not UTF-8 (a character cut by the end of the sample counts as whole); then KOI8-R,
// DOS-866 or ISO-8859-5 when the Cyrillic detector is sure of one; else Windows-1251, the bytes
// as they are. Only the encoding and the mark are found here; the breaks come from the decoding.
FileFormat DetectEncoding(std::string_view start);

// How many breaks of each kind a text holds.
struct BreakCount {
    std::size_t crlf = 0;
    std::size_t lf = 0;
    std::size_t cr = 0;

    // The most frequent kind (CR LF for a text without breaks, and on a tie).
    LineBreaks Most() const;
    // More than one kind.
    bool Mixed() const;
};

// Why a file cannot come back byte for byte from the editor's form.
enum class Loss {
    kNone,
    kInvalid,  // bytes that are no text in the encoding (bad UTF-8, an unpaired surrogate)
    kOutside,  // a character that Windows-1251 lacks (an emoji, CJK, box drawing)
};

// A file's bytes to the editor's text. Each character is decoded, encoded back and compared with
// the bytes it came from, so `loss()` tells, once the input is finished, whether saving the text
// unchanged would give the same bytes back (line breaks aside, which `breaks()` counts).
// In the editor's use (`kStop`) the first loss ends the decoding: the file is then read as it is.
// In the tool's use (`kReplace`) a character without a Windows-1251 form becomes "?" and is
// counted, and bytes that are no text throw DecodeError.
class FileDecoder : public ChunkTransform {
public:
    enum class OnLoss { kStop, kReplace };

    // With `keep_breaks` the breaks stay as the file has them, for a conversion from file to file;
    // otherwise they become CR LF.
    FileDecoder(Encoding encoding, bool skip_byte_order_mark, OnLoss on_loss = OnLoss::kStop,
                bool keep_breaks = false);

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

    Loss loss() const { return loss_; }
    // Where the first loss is, from the first byte of the input.
    std::size_t loss_offset() const { return loss_offset_; }
    std::size_t lost() const { return lost_; }
    const BreakCount& breaks() const { return breaks_; }
    // Whether the text ended with a line break.
    bool final_break() const { return last_ == '\r' || last_ == '\n'; }

private:
    // Decode the whole characters at the start of `input` (which starts `offset` bytes into the
    // whole input) and return how many bytes they took; a loss in `kStop` ends them.
    std::size_t DecodeUnits(std::string_view input, std::size_t offset, std::string& output);
    std::size_t DecodeUtf8(std::string_view input, std::size_t offset, std::string& output);
    // From `i` up to `to`, writing at `out`; where it stopped.
    std::size_t DecodeUtf8Range(const unsigned char* s, std::size_t i, std::size_t to,
                                std::size_t offset, char*& out);
    std::size_t DecodeUtf16(std::string_view input, std::size_t offset, std::string& output);
    // Whether decoding goes on after the loss.
    bool Lose(Loss loss, std::size_t offset);
    void Normalize(std::string_view text, std::string& output);

    Encoding encoding_;
    OnLoss on_loss_;
    bool keep_breaks_;
    std::size_t mark_left_;  // bytes of the mark still to skip
    std::size_t consumed_ = 0;
    std::string carry_;  // a character cut by the end of the last piece
    std::string decoded_;
    Loss loss_ = Loss::kNone;
    std::size_t loss_offset_ = 0;
    std::size_t lost_ = 0;
    BreakCount breaks_;
    bool pending_cr_ = false;
    char last_ = 0;
};

// The editor's text to a file's bytes: the mark first, CR LF made the file's breaks, every
// character in the file's encoding. A character the encoding lacks becomes "?" and is counted.
// The caller adds the final break (the editor's text may end without one).
class FileEncoder : public ChunkTransform {
public:
    explicit FileEncoder(const FileFormat& format);

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

    std::size_t lost() const { return lost_; }

private:
    void Encode(std::string_view text, std::string& output);

    FileFormat format_;
    bool started_ = false;
    bool pending_cr_ = false;
    std::string broken_;
    std::size_t lost_ = 0;
};

// Whether a Windows-1251 byte has a form in the encoding.
bool Encodable(Encoding encoding, unsigned char byte);

// Finds the characters of the editor's text that an encoding lacks, piece by piece: how many,
// and the first few with their 1-based line numbers.
class UnencodableFinder {
public:
    struct Place {
        std::size_t offset;
        std::size_t line;
        unsigned char byte;
    };

    UnencodableFinder(Encoding encoding, std::size_t keep) : encoding_(encoding), keep_(keep) {}

    void Feed(std::string_view text);

    std::size_t count() const { return count_; }
    const std::vector<Place>& first() const { return first_; }

private:
    Encoding encoding_;
    std::size_t keep_;
    std::size_t consumed_ = 0;
    std::size_t line_ = 1;
    std::size_t count_ = 0;
    std::vector<Place> first_;
};

}  // namespace transform
