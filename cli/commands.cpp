/*
 * Holds the table that ties each command name to its help text, its flags and a factory for the
 * ChunkTransform that does the work. Helpers such as Streams and MapsBytes return factories, not
 * transforms, so a transform comes into being only when the runner calls `stream` with the
 * options. Conversion and CountedUtf8ToWin append their whole output first and then throw TextLost
 * from Finish; the runner relies on that order to write the text and still report the loss.
 */
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "html/html_to_rtf.h"
#include "transform/alphabet.h"
#include "transform/base64.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/code_pages.h"
#include "transform/counted_codec.h"
#include "transform/cyrillic_repair.h"
#include "transform/decode_error.h"
#include "transform/dos866.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"
#include "transform/layout_fix.h"
#include "transform/letter_case.h"
#include "transform/utf8.h"

namespace fx {
namespace {

using transform::ChunkTransform;

// The arguments are captured by value, so the factory can outlive this call and be run again, each
// run making a new transform with its own state.
template <typename Transform, typename... Args>
auto Streams(Args... args) {
    return [=](const CommandOptions&) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<Transform>(args...);
    };
}

// The maps and alphabets are made when their command runs, not when the table is: the table is
// built for every command line.
template <typename MakeMap>
auto MapsBytes(MakeMap make_map) {
    return [=](const CommandOptions&) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<transform::ByteMapTransform>(make_map());
    };
}

// Takes the function that gives the alphabet, not the alphabet, so that it is first called when
// the command runs. The extra arguments, such as the '=' for Base64, follow it into the
// constructor.
template <typename Transform, typename... Args>
auto WithAlphabet(const transform::Alphabet& (*alphabet)(), Args... args) {
    return [=](const CommandOptions&) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<Transform>(alphabet(), args...);
    };
}

// The map is made from `options.code`, which the runner fills in only for a command with
// `takes_code`. A cipher row therefore has to go through Keyed: through Streaming it would get an
// empty code.
auto Ciphers(transform::CipherDirection direction) {
    return [=](const CommandOptions& options) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<transform::ByteMapTransform>(
            transform::KeyedCipherMap(options.code, direction));
    };
}

// The RTF of a page as the editor holds it (up to a zero byte, lines joined by CR LF), or its
// portable form for other readers.
std::unique_ptr<ChunkTransform> HtmlRtf(const CommandOptions& options) {
    return std::make_unique<HtmlRtfStream>(
        options.portable ? HtmlRtfStream::Form::kPortable : HtmlRtfStream::Form::kEditor,
        options.cores);
}

using StreamFactory = decltype(Command::stream);

// The three flags are positional and stand for takes_code, takes_portable and takes_format in the
// order Command declares them; since all are bool, a change of that order would still compile and
// give commands the wrong options.
Command Streaming(std::string_view name, std::string_view help, StreamFactory stream) {
    return {name, help, false, false, false, std::move(stream)};
}

Command Keyed(std::string_view name, std::string_view help, StreamFactory stream) {
    return {name, help, true, false, false, std::move(stream)};
}

// A file from one of the editor's file encodings to another, through the editor's own form as
// the editor would open and save it: a mark of the source encoding at the start is skipped,
// characters without a Windows-1251 form or without a form in the target become "?" and are
// counted, and bytes that are no text in the source stop the run.
class Conversion final : public ChunkTransform {
public:
    explicit Conversion(const CommandOptions& options)
        : options_(options),
          encoder_(transform::FileFormat{options.to, options.byte_order_mark,
                                         options.breaks.value_or(transform::LineBreaks::kCrLf),
                                         false}) {}

    void Feed(std::string_view input, std::string& output) override {
        if (decoder_ == nullptr) {
            // Enough bytes to tell whether the input starts with a mark.
            start_.append(input);
            // The longest mark, that of UTF-8, has three bytes. Chunks of one byte each are
            // gathered here until the third arrives; the decoder then gets all three at once
            // through Start.
            if (start_.size() < 3) {
                return;
            }
            Start(output);
            return;
        }
        Pass(input, output);
    }

    void Finish(std::string& output) override {
        // An input shorter than three bytes, even an empty one, has no decoder yet; what it left
        // in `start_` is decoded now.
        if (decoder_ == nullptr) {
            Start(output);
        }
        text_.clear();
        // The decoder is finished first, because what it still gives has to pass through the
        // encoder before that is finished too.
        decoder_->Finish(text_);
        encoder_.Feed(text_, output);
        encoder_.Finish(output);
        // Both losses are added: a character can fail on the way into Windows-1251 or on the way
        // out to the target. The throw comes last, when `output` is complete.
        const std::size_t lost = decoder_->lost() + encoder_.lost();
        if (lost > 0) {
            throw TextLost(
                std::to_string(lost) + (lost == 1 ? " character has" : " characters have") +
                " no form in " + std::string(transform::EncodingName(options_.to)) +
                (options_.to == transform::Encoding::kWindows1251 ? "" : " or Windows-1251") +
                " and became \"?\"");
        }
    }

private:
    void Start(std::string& output) {
        decoder_ = std::make_unique<transform::FileDecoder>(
            options_.from, transform::StartsWithByteOrderMark(start_, options_.from),
            transform::FileDecoder::OnLoss::kReplace, !options_.breaks.has_value());
        Pass(start_, output);
        start_.clear();
    }

    void Pass(std::string_view input, std::string& output) {
        // `text_` is a member used again for each chunk; it must be emptied, or the previous
        // chunk's text could be encoded twice.
        text_.clear();
        decoder_->Feed(input, text_);
        encoder_.Feed(text_, output);
    }

    CommandOptions options_;
    std::unique_ptr<transform::FileDecoder> decoder_;
    transform::FileEncoder encoder_;
    std::string start_;
    std::string text_;
};

// UTF-8 to Windows-1251 that says how many characters had no Windows-1251 form. A byte-order mark
// at the start only marks the text as UTF-8: it is dropped, not counted as a lost character.
class CountedUtf8ToWin final : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override {
        // `start_` is undecided as long as it is a true prefix of the mark, the empty string
        // included. Once it is the whole mark or has a byte that differs, this test fails for the
        // rest of the run.
        if (start_.size() < kMark.size() && kMark.starts_with(start_)) {
            const std::size_t taken = std::min(input.size(), kMark.size() - start_.size());
            start_.append(input.substr(0, taken));
            input.remove_prefix(taken);
            if (start_.size() < kMark.size() && kMark.starts_with(start_)) {
                return;
            }
            // With "Hello" the first three bytes "Hel" are not the mark and are decoded here, then
            // "lo" below. With EF BB in one chunk and BF 41 in the next, the mark is completed and
            // dropped, and only 41 is decoded.
            Decode(start_ == kMark ? std::string_view() : std::string_view(start_), output);
        }
        Decode(input, output);
    }
    void Finish(std::string& output) override {
        // An input that ends within a possible mark, such as a lone EF, still has those bytes
        // waiting; they are decoded here so that they count as part of the text.
        if (start_.size() < kMark.size() && kMark.starts_with(start_)) {
            Decode(start_, output);
        }
        CountedFromTheMark([&] { decode_.Finish(output); });
        if (decode_.lost() > 0) {
            const std::size_t lost = decode_.lost();
            throw TextLost(std::to_string(lost) +
                           (lost == 1 ? " character has" : " characters have") +
                           " no Windows-1251 form and became \"?\"");
        }
    }

private:
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";

    void Decode(std::string_view input, std::string& output) {
        CountedFromTheMark([&] { decode_.Feed(input, output); });
    }

    // Positions of faults are counted in the input as given, the mark included.
    template <typename Step>
    void CountedFromTheMark(Step step) {
        try {
            step();
        } catch (const transform::DecodeError& error) {
            // The decoder has not seen a dropped mark: a fault it places at 5 is reported at 8.
            const std::size_t skipped = start_ == kMark ? kMark.size() : 0;
            throw transform::DecodeError(error.position() + skipped, error.reason());
        }
    }

    transform::Utf8ToWinTransform decode_;
    std::string start_;  // the first bytes, until they are known to be the mark or not
};

// Reads the first bytes, then says which reading they call for and how sure that is.
class ReadingReport final : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string&) override {
        // Keeps at most one byte more than the detection sample; later input is taken and dropped,
        // so a long file does not fill the memory.
        sample_.append(input.substr(0, transform::kDetectionSample + 1 - sample_.size()));
    }
    void Finish(std::string& output) override {
        const transform::Detection found = transform::DetectReading(sample_);
        char confidence[16];
        // The report is one line made at the end: the name, a blank and the confidence with two
        // decimals, such as 0.87.
        std::snprintf(confidence, sizeof confidence, "%.2f", found.confidence);
        output += std::string(transform::ReadingName(found.reading)) + " " + confidence + "\n";
    }

private:
    std::string sample_;
};

std::unique_ptr<ChunkTransform> RepairBySample(std::string_view sample) {
    return transform::RepairTransform(transform::DetectReading(sample).reading);
}

std::unique_ptr<ChunkTransform> LayoutBySample(std::string_view sample) {
    return transform::LayoutFixTransform(transform::DetectLayoutDirection(sample));
}

const std::vector<Command>& Table() {
    using namespace transform;
    // Built on the first call and never changed, so the pointers and spans given out by
    // FindCommand and Commands stay valid until the program ends.
    static const std::vector<Command> table = {
        Streaming("win-to-dos", "Windows-1251 to DOS-866", MapsBytes(&WinToDosMap)),
        Streaming("dos-to-win", "DOS-866 to Windows-1251", MapsBytes(&DosToWinMap)),
        Streaming("win-to-koi", "Windows-1251 to KOI8-R (letters only)",
                  MapsBytes([] { return TranslationMap(WinTable, KoiTable); })),
        Streaming("koi-to-win", "KOI8-R to Windows-1251 (letters only)",
                  MapsBytes([] { return TranslationMap(KoiTable, WinTable); })),
        Streaming("win-to-iso", "Windows-1251 to ISO-8859-5 (letters only)",
                  MapsBytes([] { return TranslationMap(WinTable, IsoTable); })),
        Streaming("iso-to-win", "ISO-8859-5 to Windows-1251 (letters only)",
                  MapsBytes([] { return TranslationMap(IsoTable, WinTable); })),
        Streaming("base64-encode", "Base64, one unbroken line",
                  WithAlphabet<GroupEncoder>(&Base64Alphabet, '=')),
        Streaming("base64-decode", "Base64 back to bytes, skipping line breaks and other signs",
                  Streams<Base64Decoder>()),
        Streaming("mime-encode", "MIME Base64, one unbroken line",
                  WithAlphabet<GroupEncoder>(&Base64Alphabet, '=')),
        Streaming("mime-decode", "MIME Base64 back to bytes, strictly: groups of four signs",
                  WithAlphabet<GroupDecoder>(&Base64Alphabet, '=')),
        Streaming("uue-encode", "uuencode lines, without the begin and end lines",
                  WithAlphabet<CountedEncoder>(&UuencodeAlphabet)),
        Streaming("uue-decode", "uuencode lines back to bytes",
                  WithAlphabet<CountedDecoder>(&UuencodeAlphabet, true)),
        Streaming("xxe-encode", "xxencode lines, without the begin and end lines",
                  WithAlphabet<CountedEncoder>(&XxencodeAlphabet)),
        Streaming("xxe-decode", "xxencode lines back to bytes",
                  WithAlphabet<CountedDecoder>(&XxencodeAlphabet, false)),
        Streaming("hex", "hexadecimal dump, two digits a byte", Streams<HexDumper>()),
        Streaming("lower", "Windows-1251 lower case", MapsBytes(&LowerCaseMap)),
        Streaming("upper", "Windows-1251 upper case", MapsBytes(&UpperCaseMap)),
        Streaming("delete-blanks", "remove every blank", Streams<BlankRemover>()),
        Keyed("encrypt", "keyed cipher with a code (a light scrambler, not protection)",
              Ciphers(CipherDirection::kEncrypt)),
        Keyed("decrypt", "keyed cipher with a code, backwards", Ciphers(CipherDirection::kDecrypt)),
        Streaming("xor", "XOR scrambler; running it again restores the text (protects nothing)",
                  MapsBytes(&XorMap)),
        Streaming("detect",
                  "the code page a Russian text was damaged by, and how sure that is (0 to 1)",
                  Streams<ReadingReport>()),
        Streaming("fix", "Russian text in a wrong code page or in UTF-8 back to Windows-1251",
                  Streams<DecidingTransform>(&RepairBySample)),
        Streaming("utf8-to-win",
                  "UTF-8 to Windows-1251; a character without a form becomes \"?\" (status 1)",
                  Streams<CountedUtf8ToWin>()),
        Streaming("win-to-utf8", "Windows-1251 to UTF-8", Streams<WinToUtf8Transform>()),
        Streaming("layout-fix",
                  "text typed in the wrong keyboard layout: ghbdtn -> привет, руддщ -> hello",
                  Streams<DecidingTransform>(&LayoutBySample)),
        {"convert",
         "from one file encoding to another: --from ENC --to ENC [--bom] [--breaks crlf|lf|cr]",
         false, false, true,
         [](const CommandOptions& options) -> std::unique_ptr<ChunkTransform> {
             // This row is written out in full because neither Streaming nor Keyed sets
             // `takes_format`. Conversion keeps its own copy of the options.
             return std::make_unique<Conversion>(options);
         }},
        {"html-to-rtf",
         "an HTML page as the coloured RTF the editor shows; with --portable, as RTF that\n"
         "                 other readers show with its Cyrillic (Windows-1251 declared)",
         false, true, false, HtmlRtf},
    };
    return table;
}

}  // namespace

std::span<const Command> Commands() {
    return Table();
}

const Command* FindCommand(std::string_view name) {
    // Names are compared exactly, capitals included; an unknown name gives null, which the caller
    // has to check for.
    for (const Command& command : Commands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace fx
