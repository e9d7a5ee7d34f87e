/*
 * Checks the decoder that turns a file's bytes into the editor's text, Windows-1251 with CR LF
 * breaks, and the encoder that turns it back, along with encoding detection and the search for
 * characters a code page lacks. Decoder and encoder carry state from one Feed to the next, so one
 * object takes the whole input and Finish comes before the results are read; Decode and Encode
 * wrap that order. The round-trip and detection tests get their files from the external iconv, so
 * an error shared by both directions cannot cancel itself out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transform/tool_run.h"
#include "transform/cyrillic_repair.h"
#include "transform/decode_error.h"
#include "transform/file_format.h"

using testing_tools::HaveTool;
using testing_tools::RunTool;
using transform::Encoding;
using transform::FileDecoder;
using transform::FileEncoder;
using transform::FileFormat;
using transform::LineBreaks;
using transform::Loss;

namespace {

// A failed conversion is reported but does not stop the test: whatever iconv wrote is still
// returned, so comparisons further on may fail as well. Text passed here must have a form in the
// target encoding, or iconv ends with a nonzero status.
std::string Iconv(const std::string& from, const std::string& to, const std::string& bytes) {
    const auto result = RunTool("iconv -f " + from + " -t " + to, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// The UTF-16 names state their byte order because iconv then writes no mark of its own; a test
// that wants a mark puts it in front itself. An encoding added to the enumeration needs a name
// here, or the empty string at the end is returned.
std::string IconvName(Encoding encoding) {
    switch (encoding) {
        case Encoding::kWindows1251:
            return "CP1251";
        case Encoding::kUtf8:
            return "UTF-8";
        case Encoding::kUtf16Le:
            return "UTF-16LE";
        case Encoding::kUtf16Be:
            return "UTF-16BE";
        case Encoding::kKoi8r:
            return "KOI8-R";
        case Encoding::kDos866:
            return "CP866";
        case Encoding::kIso88595:
            return "ISO-8859-5";
    }
    return "";
}

// Expects lone LF breaks. Text that already has CR LF would keep its CR in front of the new break,
// so "\r\n" would turn into "\r\r\n".
std::string WithBreaks(std::string text, const char* breaks) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += breaks;
        } else {
            out += c;
        }
    }
    return out;
}

// What one decoding run yields, copied out of the decoder so that a test can check it after the
// decoder is gone.
struct Decoded {
    std::string text;
    Loss loss = Loss::kNone;
    transform::BreakCount breaks;
    bool final_break = false;
};

// Decodes in pieces of `piece` bytes, so that characters and CR LF pairs are cut between them.
Decoded Decode(std::string_view bytes, Encoding encoding, bool mark, std::size_t piece) {
    FileDecoder decoder(encoding, mark);
    Decoded result;
    // The last piece may be shorter, since substr stops at the end. A piece of 0 would never
    // advance, and empty input goes straight to Finish.
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        decoder.Feed(bytes.substr(i, piece), result.text);
    }
    // Only Finish can tell that a character was cut off by the end of the file, so the loss is
    // read after it.
    decoder.Finish(result.text);
    result.loss = decoder.loss();
    result.breaks = decoder.breaks();
    result.final_break = decoder.final_break();
    return result;
}

// The counterpart of Decode: takes the editor's text, so a piece of 1 also hands the encoder the
// CR and the LF of one break in separate calls.
std::string Encode(std::string_view text, const FileFormat& format, std::size_t piece) {
    FileEncoder encoder(format);
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += piece) {
        encoder.Feed(text.substr(i, piece), out);
    }
    encoder.Finish(out);
    return out;
}

class FileFormatTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. Tests in the plain FileFormat suite build
    // their bytes by hand and run without iconv.
    void SetUp() override {
        if (!HaveTool("iconv")) {
            GTEST_SKIP() << "iconv is not installed: the files are made with it";
        }
    }
};

// Limited to characters that all seven encodings have, so nothing may be lost. It includes Ё and
// ё, which lie apart from the other letters in the code pages, and an empty line, which puts two
// breaks side by side.
const std::string kRussian =
    "Вчера вечером шёл дождь, и Ёлкин сидел дома.\n"
    "Щи, каша и чай: 3 тарелки; съел всё!\n"
    "\n"
    "Последняя строка (без ошибок).\n";

}  // namespace

// Every encoding, with and without its mark, with each kind of break: the file iconv makes
// decodes to the editor's text and encodes back to exactly the same bytes, in any pieces.
TEST_F(FileFormatTest, EveryFormatRoundTripsRussianTextByteForByte) {
    // One expected text serves all the formats: whatever the file's encoding and breaks, decoding
    // must arrive at Windows-1251 with CR LF.
    const std::string editor_text = Iconv("UTF-8", "CP1251", WithBreaks(kRussian, "\r\n"));
    const struct {
        LineBreaks breaks;
        const char* text;
    } break_kinds[] = {
        {LineBreaks::kCrLf, "\r\n"}, {LineBreaks::kLf, "\n"}, {LineBreaks::kCr, "\r"}};
    for (const Encoding encoding : transform::AllEncodings()) {
        for (const bool mark : {false, true}) {
            // For an encoding that takes no mark there is no such file to build, so only the
            // variant without one is tried.
            if (mark && !transform::TakesByteOrderMark(encoding)) {
                continue;
            }
            for (const auto& kind : break_kinds) {
                const std::string file =
                    (mark ? std::string(transform::ByteOrderMark(encoding)) : "") +
                    Iconv("UTF-8", IconvName(encoding), WithBreaks(kRussian, kind.text));
                // The last field asks for a final break. The sample text ends in one, and without
                // it the bytes could not match.
                const FileFormat format{encoding, mark, kind.breaks, true};
                // Pieces of 1 cut every two-byte character and CR LF pair, and pieces of 3 fall
                // out of step with two-byte units. The file's size decodes in one call, but may
                // still split the encoding: a one-byte file with LF and no mark is 4 bytes shorter
                // than its CR LF text, so those 4 go in a second call.
                for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, file.size()}) {
                    SCOPED_TRACE(std::string(transform::EncodingName(encoding)) +
                                 (mark ? " with mark, " : ", ") +
                                 std::string(transform::LineBreaksName(kind.breaks)) +
                                 ", pieces of " + std::to_string(piece));
                    const Decoded decoded = Decode(file, encoding, mark, piece);
                    EXPECT_EQ(decoded.loss, Loss::kNone);
                    EXPECT_EQ(decoded.text, editor_text);
                    EXPECT_EQ(decoded.breaks.Most(), kind.breaks);
                    EXPECT_FALSE(decoded.breaks.Mixed());
                    EXPECT_TRUE(decoded.final_break);
                    EXPECT_EQ(Encode(decoded.text, format, piece), file);
                }
            }
        }
    }
}

// What the file's first bytes say about its encoding: marks, UTF-8, the three legacy code pages
// when the detector is sure, and Windows-1251 for everything else.
TEST_F(FileFormatTest, EncodingIsDetectedFromTheFirstBytes) {
    const auto in = [](const char* encoding, const std::string& utf8) {
        return Iconv("UTF-8", encoding, utf8);
    };
    const std::string letter =
        "Дорогая Марина Сергеевна! Посылаю вам отчет о поездке в Новгород. Мы осмотрели кремль, "
        "Софийский собор и торговую сторону.\n";
    std::string long_utf8;
    // Makes the text longer than the part the detector looks at, so that the case built from it
    // runs past the sample's end.
    while (long_utf8.size() < transform::kDetectionSample + 1000) {
        long_utf8 += letter;
    }
    // The mark defaults to false, so only the cases that begin with one name it. Detection has to
    // report the mark as well as the encoding, because the decoder is told about it when it is
    // made.
    const struct {
        const char* name;
        std::string bytes;
        Encoding encoding;
        bool mark = false;
    } cases[] = {
        {"UTF-8 letter", letter, Encoding::kUtf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + letter, Encoding::kUtf8, true},
        {"UTF-16 LE with its mark", "\xFF\xFE" + in("UTF-16LE", letter), Encoding::kUtf16Le, true},
        {"UTF-16 BE with its mark", "\xFE\xFF" + in("UTF-16BE", letter), Encoding::kUtf16Be, true},
        {"UTF-8 cut inside a character by head -c", letter.substr(0, 101), Encoding::kUtf8},
        {"UTF-8 cut inside a character at the sample's end",
         long_utf8.substr(0, transform::kDetectionSample + 1), Encoding::kUtf8},
        {"UTF-8 with one emoji", "ok \xF0\x9F\x98\x80", Encoding::kUtf8},
        {"KOI8-R letter", in("KOI8-R", letter), Encoding::kKoi8r},
        {"KOI8-R capitals", in("KOI8-R", "ВНИМАНИЕ! СОБРАНИЕ ЖИЛЬЦОВ ДОМА СОСТОИТСЯ В СУББОТУ"),
         Encoding::kKoi8r},
        {"KOI8-R mixed with Latin",
         in("KOI8-R", "Файл config.ini лежит в папке /etc/orvanel, его читает программа"),
         Encoding::kKoi8r},
        {"KOI8-R comment in code",
         in("KOI8-R", "int count = 0;  // число прочитанных строк файла настроек\n"),
         Encoding::kKoi8r},
        {"KOI8-R four-letter words", in("KOI8-R", "мама мыла раму"), Encoding::kKoi8r},
        {"DOS-866 letter", in("CP866", letter), Encoding::kDos866},
        {"ISO-8859-5 letter", in("ISO-8859-5", letter), Encoding::kIso88595},
        {"Windows-1251 letter", in("CP1251", letter), Encoding::kWindows1251},
        {"Windows-1251 capitals", in("CP1251", "ВНИМАНИЕ! СОБРАНИЕ ЖИЛЬЦОВ ДОМА"),
         Encoding::kWindows1251},
        {"Windows-1251 short words", in("CP1251", "он и я"), Encoding::kWindows1251},
        {"ASCII alone", "#!/bin/sh\necho hello\n", Encoding::kWindows1251},
        {"UTF-16 without a mark", in("UTF-16LE", letter), Encoding::kWindows1251},
        {"binary", testing_tools::RandomBytes(4096, 3), Encoding::kWindows1251},
        {"empty", "", Encoding::kWindows1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileFormat found = transform::DetectEncoding(c.bytes);
        // Names are compared instead of enumerators so that a failure prints readable encodings.
        EXPECT_EQ(transform::EncodingName(found.encoding), transform::EncodingName(c.encoding));
        EXPECT_EQ(found.byte_order_mark, c.mark);
    }
}

// A file that its encoding cannot give back byte for byte is found out, wherever the fault is.
TEST(FileFormat, LossyFilesAreFoundOut) {
    // Plain ASCII past the detection sample: the fault that follows it lies where DetectEncoding
    // does not look, so the decoder has to find it on its own.
    const std::string text(transform::kDetectionSample + 100, 'a');
    std::string cyrillic;  // two-byte characters and blanks, in blocks as long as vectors take
    for (int i = 0; i < 100; ++i) {
        // A block is 7 bytes: two letters of 2 bytes, a blank and a 2-byte quote. Since 7 shares
        // no factor with 16 or 32, the characters fall at shifting places in any vector of those
        // sizes.
        cyrillic += "\xD0\x94\xD1\x91 \xC2\xAB";
    }
    // kInvalid means the bytes are no text in that encoding, kOutside a proper character without a
    // Windows-1251 form. The offset counts file bytes from 0 and points at the start of the faulty
    // character: for the unpaired surrogate after "a\0" it is 2, not the position of the "z" that
    // reveals it. Strings with zero bytes carry their length, as a literal would otherwise end at
    // the first one.
    const struct {
        const char* name;
        std::string bytes;
        Encoding encoding;
        Loss loss;
        std::size_t offset;
    } cases[] = {
        {"emoji", "ok \xF0\x9F\x98\x80", Encoding::kUtf8, Loss::kOutside, 3},
        {"CJK", "\xD0\x94 \xE4\xB8\xAD", Encoding::kUtf8, Loss::kOutside, 3},
        {"invalid UTF-8 after the first 256 KiB", text + "\xD0\x94\xFF", Encoding::kUtf8,
         Loss::kInvalid, text.size() + 2},
        {"emoji after Cyrillic text", cyrillic + "\xF0\x9F\x98\x80", Encoding::kUtf8,
         Loss::kOutside, cyrillic.size()},
        {"a lead without its continuation after Cyrillic text", cyrillic + "\xD0 ", Encoding::kUtf8,
         Loss::kInvalid, cyrillic.size()},
        {"overlong UTF-8", "x\xC0\xAF", Encoding::kUtf8, Loss::kInvalid, 1},
        {"UTF-8 cut by the end", "x\xD0", Encoding::kUtf8, Loss::kInvalid, 1},
        {"UTF-16 with an unpaired surrogate", std::string("a\0\x3D\xD8z\0", 6), Encoding::kUtf16Le,
         Loss::kInvalid, 2},
        {"UTF-16 with a pair outside Windows-1251", std::string("\x3D\xD8\x00\xDE", 4),
         Encoding::kUtf16Le, Loss::kOutside, 0},
        {"UTF-16 of an odd length", std::string("a\0b", 3), Encoding::kUtf16Le, Loss::kInvalid, 2},
        {"KOI8-R box drawing", "\x80\x81", Encoding::kKoi8r, Loss::kOutside, 0},
    };
    for (const auto& c : cases) {
        // A fault split between two pieces must still be reported at its first byte, which may
        // belong to an earlier call.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            FileDecoder decoder(c.encoding, false);
            std::string out;
            for (std::size_t i = 0; i < c.bytes.size(); i += piece) {
                decoder.Feed(std::string_view(c.bytes).substr(i, piece), out);
            }
            decoder.Finish(out);
            // Feeding goes on after a loss, and the first one stays on record: of the two
            // box-drawing bytes, the one at 0 is reported.
            EXPECT_EQ(decoder.loss(), c.loss);
            EXPECT_EQ(decoder.loss_offset(), c.offset);
        }
    }
}

// Zero bytes and bytes of every value come back as they were in Windows-1251, the file's breaks
// and a missing final break included.
TEST(FileFormat, AnyBytesComeBackAsTheyWere) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        // CR and LF are left out because they count as breaks: in a file written back with LF, a
        // lone CR would return as LF. The other 254 values must pass, even 0x98, to which
        // Windows-1251 assigns no character.
        if (b != '\r' && b != '\n') {
            bytes.push_back(static_cast<char>(b));
        }
    }
    // The lengths 7 and 10 keep the zero bytes inside the strings. Both breaks are LF and the text
    // ends in "tail", so there is no final break.
    bytes = std::string("\0\0head\n", 7) + bytes + std::string("\nzero\0tail", 10);
    FileDecoder decoder(Encoding::kWindows1251, false);
    std::string text;
    decoder.Feed(bytes, text);
    decoder.Finish(text);
    EXPECT_EQ(decoder.loss(), Loss::kNone);
    EXPECT_FALSE(decoder.final_break());
    // The format is taken from what the decoder found, which is what makes the way back exact.
    const FileFormat format{Encoding::kWindows1251, false, decoder.breaks().Most(), false};
    EXPECT_EQ(Encode(text, format, 7), bytes);
}

// With breaks of several kinds the most frequent is the file's; all become CR LF inside.
TEST(FileFormat, MixedBreaksTakeTheMostFrequent) {
    FileDecoder decoder(Encoding::kWindows1251, false);
    std::string text;
    // Three LF, one CR LF and one lone CR, so LF wins by 3 to 1 to 1.
    decoder.Feed("a\nb\nc\r\nd\re\n", text);
    decoder.Finish(text);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\nd\r\ne\r\n");
    EXPECT_TRUE(decoder.breaks().Mixed());
    EXPECT_EQ(decoder.breaks().Most(), LineBreaks::kLf);
}

// The tool's use: characters without a Windows-1251 form become "?" and are counted, as do those
// the target code page lacks; bytes that are no text stop it.
TEST(FileFormat, ConversionCountsLostCharacters) {
    FileDecoder decoder(Encoding::kUtf8, false, FileDecoder::OnLoss::kReplace);
    std::string text;
    // «Д», an emoji and №, of which only the emoji lacks a Windows-1251 form.
    decoder.Feed("\xC2\xAB\xD0\x94\xC2\xBB \xF0\x9F\x98\x80 \xE2\x84\x96", text);
    decoder.Finish(text);
    EXPECT_EQ(decoder.lost(), 1u);
    FileEncoder encoder(FileFormat{Encoding::kKoi8r, false, LineBreaks::kCrLf, true});
    std::string koi;
    encoder.Feed(text, koi);
    encoder.Finish(koi);
    // KOI8-R has no «, » or №, hence a count of 3. The "?" in the middle was put there by the
    // decoder and is an ordinary character now, so the encoder does not count it again and the two
    // counts can be added.
    EXPECT_EQ(koi, "?\xE4? ? ?");
    EXPECT_EQ(encoder.lost(), 3u);
    FileDecoder strict(Encoding::kUtf8, false, FileDecoder::OnLoss::kReplace);
    // kReplace covers characters without a form only; a byte that is not UTF-8 throws even so.
    EXPECT_THROW(strict.Feed("ok\xFF", text), transform::DecodeError);
}

// The characters a code page lacks, found with their lines for the box that asks about them.
TEST(FileFormat, UnencodableCharactersAreFoundWithTheirLines) {
    // «Да» — №1\r\nі € (Windows-1251)
    const std::string text = "\xAB\xC4\xE0\xBB \x97 \xB9\x31\r\n\xB3 \x88";
    // KOI8-R lacks «, », —, №, і and €. DOS-866 has №, which leaves 5, and ISO-8859-5 has № and і,
    // which leaves 4.
    const struct {
        Encoding encoding;
        std::size_t count;
    } cases[] = {
        {Encoding::kKoi8r, 6}, {Encoding::kDos866, 5},      {Encoding::kIso88595, 4},
        {Encoding::kUtf8, 0},  {Encoding::kWindows1251, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(transform::EncodingName(c.encoding)));
        // The second argument limits how many places are kept, not how many are counted: KOI8-R
        // gives a count of 6 with 2 places.
        transform::UnencodableFinder finder(c.encoding, 2);
        finder.Feed(std::string_view(text).substr(0, 5));
        finder.Feed(std::string_view(text).substr(5));
        EXPECT_EQ(finder.count(), c.count);
        EXPECT_EQ(finder.first().size(), std::min<std::size_t>(c.count, 2));
    }
    transform::UnencodableFinder koi(Encoding::kKoi8r, 10);
    koi.Feed(text);
    ASSERT_EQ(koi.first().size(), 6u);
    EXPECT_EQ(koi.first()[0].offset, 0u);
    EXPECT_EQ(koi.first()[0].line, 1u);
    EXPECT_EQ(koi.first()[4].byte, 0xB3);
    EXPECT_EQ(koi.first()[4].line, 2u);
}

// Case does not matter, "utf8" may omit its hyphen and "cp866" is another name for DOS-866. An
// unknown name gives nullopt, not a default encoding.
TEST(FileFormat, EncodingsAreFoundByTheirUsualNames) {
    EXPECT_EQ(transform::EncodingByName("utf8"), Encoding::kUtf8);
    EXPECT_EQ(transform::EncodingByName("KOI8-R"), Encoding::kKoi8r);
    EXPECT_EQ(transform::EncodingByName("cp866"), Encoding::kDos866);
    EXPECT_EQ(transform::EncodingByName("utf-16le"), Encoding::kUtf16Le);
    EXPECT_EQ(transform::EncodingByName("Windows-1251"), Encoding::kWindows1251);
    EXPECT_EQ(transform::EncodingByName("latin1"), std::nullopt);
    // A name the program shows must also be accepted when it is typed back.
    for (const Encoding encoding : transform::AllEncodings()) {
        EXPECT_EQ(transform::EncodingByName(transform::EncodingName(encoding)), encoding);
    }
}
