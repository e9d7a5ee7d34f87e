/*
 * Tests Base64, uuencode, xxencode and hex encoders and their decoders, both as whole-string calls
 * and as streams. Small wrappers give the group and counted codecs one common signature, so that
 * tables of named cases can drive them all. Fixed strings pin the exact output and error
 * positions, random bytes test round trips, and the stream tests cut the input at every place to
 * show that state carries over between Feed calls. The last tests exchange data with the command
 * line tools and skip themselves when these are missing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "tests/transform/tool_run.h"
#include "transform/alphabet.h"
#include "transform/base64.h"
#include "transform/counted_codec.h"
#include "transform/decode_error.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"

namespace {

using namespace transform;
using testing_tools::HaveTool;
using testing_tools::RandomBytes;
using testing_tools::RunTool;

std::string MimeEncode(std::string_view b) {
    return GroupEncode(b, Base64Alphabet(), '=');
}
// Uses the same alphabet as Base64Decode but is strict: it fails on foreign signs and incomplete
// groups, which Base64Decode skips or drops, and it reads on after a padded group, where
// Base64Decode stops.
std::string MimeDecode(std::string_view s) {
    return GroupDecode(s, Base64Alphabet(), '=');
}
std::string UuEncode(std::string_view b) {
    return CountedEncode(b, UuencodeAlphabet());
}
std::string UuDecode(std::string_view s) {
    return CountedDecode(s, UuencodeAlphabet(), true);
}
std::string XxEncode(std::string_view b) {
    return CountedEncode(b, XxencodeAlphabet());
}
std::string XxDecode(std::string_view s) {
    return CountedDecode(s, XxencodeAlphabet(), false);
}

using Operation = std::function<std::string(std::string_view)>;

// The std::function member lets library functions and the wrappers above stand in one table, for
// encoding as well as decoding.
struct Case {
    const char* name;
    Operation operation;
    std::string input;
    std::string expected;
};

TEST(Encoders, KnownForms) {
    // The bits of "abc" split into the six-bit values 24, 22, 9 and 35. Base64 looks them up as Y,
    // W, J, j; uuencode adds 32 to each, giving 8, 6, ), C, and puts the length 3 in front as #.
    // The case with a zero byte passes its length explicitly, since the literal would otherwise
    // end at that byte.
    const Case cases[] = {
        {"Base64 abc", Base64Encode, "abc", "YWJj"},
        {"Base64 ab", Base64Encode, "ab", "YWI="},
        {"Base64 a", Base64Encode, "a", "YQ=="},
        {"Base64 empty", Base64Encode, "", ""},
        {"MIME abc", MimeEncode, "abc", "YWJj"},
        {"MIME ab", MimeEncode, "ab", "YWI="},
        {"MIME a", MimeEncode, "a", "YQ=="},
        {"uuencode abc", UuEncode, "abc", "#86)C"},
        {"uuencode ab, backquote fill", UuEncode, "ab", "\"86(`"},
        {"uuencode empty", UuEncode, "", "`"},
        {"xxencode abc", XxEncode, "abc", "1MK7X"},
        {"xxencode empty", XxEncode, "", "+"},
        {"hex with CR LF", HexDump, "AB\r\n", "41420D0A"},
        {"hex zero and 0xFF", HexDump, std::string("\0\xFF", 2), "00FF"},
        {"hex empty", HexDump, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.operation(c.input), c.expected) << c.name;
    }
}

TEST(Encoders, CountedEncodeBeyondOneLineWrites45ByteLinesJoinedByCrLf) {
    const std::string bytes = RandomBytes(100, 1);
    // The offsets below follow from the line layout: the first line fills 0 to 60, its CR LF
    // stands at 61, the second line starts at 63, its CR LF at 124, and the third line starts at
    // 126. Ten bytes need four groups, hence 16 signs after the count.
    const std::string signs = UuEncode(bytes);
    // 45 + 45 + 10 bytes: "M" and 60 signs twice, then "*" (10) and 16 signs.
    ASSERT_EQ(signs.size(), 61 + 2 + 61 + 2 + 17);
    EXPECT_EQ(signs[0], 'M');
    EXPECT_EQ(signs.substr(61, 2), "\r\n");
    EXPECT_EQ(signs[63], 'M');
    EXPECT_EQ(signs.substr(124, 2), "\r\n");
    EXPECT_EQ(signs[126], '*');
    // The count is a single sign, 32 plus the length, so 63 gives code 95, the underscore, and is
    // the largest length that six bits hold. Only longer input is split into lines of 45.
    EXPECT_EQ(UuEncode(RandomBytes(63, 2))[0], '_') << "63 bytes still fit one line";
    EXPECT_EQ(UuEncode(RandomBytes(90, 3)).size(), 61 + 2 + 61) << "no empty last line";
}

TEST(Decoders, KnownForms) {
    // The length 45 matters: a full line makes the decoder look for another one, while a shorter
    // line ends the data. The cases about what follows a line need a full one in front.
    const std::string forty_five = RandomBytes(45, 4);
    const std::string line = UuEncode(forty_five);
    const std::string hundred = RandomBytes(100, 5);
    std::string hundred_lf = UuEncode(hundred);
    // Removes each CR and leaves the LF. CR cannot be an encoded sign, so only line breaks change.
    for (std::size_t at; (at = hundred_lf.find('\r')) != std::string::npos;) {
        hundred_lf.erase(at, 1);
    }
    // Several rows feed like input to different decoders to fix where they part: "YQ==YWJj" gives
    // "a" in Base64Decode but "aabc" in MimeDecode. In "!80" the count is 1 and the signs stand
    // for 24 and 16, whose first eight bits make "a", so the missing fill signs cost nothing.
    const Case cases[] = {
        {"Base64 across a line break", Base64Decode, "YW\r\nJj", "abc"},
        {"Base64 stops at a padded group", Base64Decode, "YQ==YWJj", "a"},
        {"Base64 drops an incomplete last group", Base64Decode, "YWJjYQ", "abc"},
        {"Base64 skips blanks and foreign signs", Base64Decode, " Y\tW-J j ", "abc"},
        {"Base64 one fill", Base64Decode, "YWI=", "ab"},
        {"Base64 fill in the second place ends without a byte", Base64Decode, "YWJjY===", "abc"},
        {"Base64 fill in the first place", Base64Decode, "====YWJj", ""},
        {"MIME goes on after a padded group", MimeDecode, "YQ==YWJj", "aabc"},
        {"MIME empty", MimeDecode, "", ""},
        {"uudecode abc", UuDecode, "#86)C", "abc"},
        {"uudecode ignores a line break after the line", UuDecode, "#86)C\r\n", "abc"},
        {"uudecode reads a blank as the fill", UuDecode, "\"86( ", "ab"},
        {"uudecode needs no fill signs", UuDecode, "!80", "a"},
        {"uudecode zero length", UuDecode, "`", ""},
        {"uudecode empty", UuDecode, "", ""},
        {"uudecode ignores the lines after a short one", UuDecode, "#86)C\r\n#86)C", "abc"},
        {"uudecode reads lines of 45 on with CR LF", UuDecode, UuEncode(hundred), hundred},
        {"uudecode reads lines of 45 on with LF", UuDecode, hundred_lf, hundred},
        {"uudecode stops at the end line", UuDecode, line + "\r\n`\r\nend\r\n", forty_five},
        {"uudecode stops at a line that is not a counted line", UuDecode, line + "\r\nend",
         forty_five},
        {"uudecode stops at an incomplete line", UuDecode, line + "\r\nM86)C", forty_five},
        {"xxdecode abc", XxDecode, "1MK7X", "abc"},
        {"xxdecode stops at end, which starts like a counted line", XxDecode,
         XxEncode(forty_five) + "\nend\n", forty_five},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.operation(c.input), c.expected) << c.name;
    }
}

TEST(Decoders, MalformedInputFailsWithThePosition) {
    struct ErrorCase {
        const char* name;
        Operation operation;
        std::string input;
        std::size_t position;
    };
    // A sign that is wrong is reported where it stands, but missing input is reported at the end
    // of the text. "YWJj\r\n" leaves two characters in an incomplete group and fails at 6, its
    // length, not at 4. "#86" promises three bytes, which take four signs, and fails at 3.
    const ErrorCase cases[] = {
        {"MIME with a trailing line break: six characters", MimeDecode, "YWJj\r\n", 6},
        {"MIME line break inside a group", MimeDecode, "YW\r\n", 2},
        {"MIME fill in the first place", MimeDecode, "=QAB", 0},
        {"MIME fill in the second place", MimeDecode, "Y=AB", 1},
        {"MIME foreign sign in the fourth place", MimeDecode, "YWJ*", 3},
        {"uudecode length sign outside the alphabet", UuDecode, "a86)C", 0},
        {"uudecode line shorter than its count", UuDecode, "#86", 3},
        {"uudecode line break among the signs", UuDecode, "#8\n)C", 2},
        {"xxdecode length sign outside the alphabet", XxDecode, "~MK7X", 0},
        {"xxdecode line shorter than its count", XxDecode, "1MK", 3},
    };
    for (const ErrorCase& c : cases) {
        try {
            c.operation(c.input);
            // Reached only when the call returns normally. ADD_FAILURE does not throw, so the loop
            // goes on to the remaining cases.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.position(), c.position) << c.name << ": " << error.what();
            EXPECT_FALSE(error.reason().empty()) << c.name;
        }
    }
}

TEST(Encoders, EveryLengthRoundTrips) {
    // The sizes sit on both sides of the limits: 45 for a full line, 63 for the longest single
    // line, 90 and 135 for whole numbers of full lines. The size also seeds the random bytes, so a
    // failing size can be repeated.
    for (std::size_t size : {0, 1, 2, 3, 4, 44, 45, 46, 62, 63, 64, 89, 90, 91, 135, 300, 100000}) {
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << size;
        EXPECT_EQ(MimeDecode(MimeEncode(bytes)), bytes) << size;
        EXPECT_EQ(UuDecode(UuEncode(bytes)), bytes) << size;
        EXPECT_EQ(XxDecode(XxEncode(bytes)), bytes) << size;
        // There is no hex decoder in this test, so only the length is checked: two digits for each
        // byte.
        EXPECT_EQ(HexDump(bytes).size(), 2 * size);
    }
}

// Feeding a stream in pieces must give the same bytes as feeding it whole, wherever it is cut.
TEST(Encoders, StreamsGiveTheSameBytesWhereverTheInputIsCut) {
    struct StreamCase {
        const char* name;
        // A factory rather than an object, because a stream keeps state between calls and every
        // run must begin with a fresh one.
        std::function<std::unique_ptr<ChunkTransform>()> make;
        std::string input;
    };
    const std::string bytes = RandomBytes(400, 7);
    std::string wrapped = Base64Encode(bytes);
    // Puts CR LF after every 76 signs. The step is 78 because the inserted pair moves the rest
    // along: the first break goes in at 76, the next at 154.
    for (std::size_t at = 76; at < wrapped.size(); at += 78) {
        wrapped.insert(at, "\r\n");
    }
    const StreamCase cases[] = {
        {"group encoder", [] { return std::make_unique<GroupEncoder>(Base64Alphabet(), '='); },
         bytes},
        {"Base64 decoder", [] { return std::make_unique<Base64Decoder>(); }, wrapped},
        {"group decoder", [] { return std::make_unique<GroupDecoder>(Base64Alphabet(), '='); },
         MimeEncode(bytes) + "YQ==" + MimeEncode("ab") + MimeEncode(bytes)},
        {"counted encoder", [] { return std::make_unique<CountedEncoder>(UuencodeAlphabet()); },
         bytes},
        {"counted decoder",
         [] { return std::make_unique<CountedDecoder>(UuencodeAlphabet(), true); },
         UuEncode(bytes)},
        {"hex dumper", [] { return std::make_unique<HexDumper>(); }, bytes},
    };
    // The fixed seed gives the same piece sizes from run to run.
    std::mt19937 generator(11);
    for (const StreamCase& c : cases) {
        const auto whole = c.make();
        const std::string expected = RunWhole(*whole, c.input);
        // The range includes both ends, so an empty first piece and an empty second piece are
        // tested as well.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            const auto stream = c.make();
            std::string output;
            stream->Feed(std::string_view(c.input).substr(0, cut), output);
            stream->Feed(std::string_view(c.input).substr(cut), output);
            stream->Finish(output);
            // An assertion rather than an expectation, since one broken stream would otherwise
            // report a failure for nearly every cut.
            ASSERT_EQ(output, expected) << c.name << " cut at " << cut;
        }
        const auto stream = c.make();
        std::string output;
        for (std::size_t at = 0; at < c.input.size();) {
            // A piece may be empty, which just repeats the round at the same place. A piece
            // reaching past the end is shortened by substr, and at then passes the size and ends
            // the loop.
            const std::size_t piece = std::uniform_int_distribution<std::size_t>(0, 7)(generator);
            stream->Feed(std::string_view(c.input).substr(at, piece), output);
            at += piece;
        }
        stream->Finish(output);
        EXPECT_EQ(output, expected) << c.name << " in small pieces";
    }
}

TEST(Encoders, GroupDecoderFailsWhereTheWholeTextWould) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"YWJjYQ", 6},    // the length, at the end
        {"YWJj*WJj", 4},  // a sign outside the alphabet, where it stands
    };
    for (const auto& [signs, position] : cases) {
        for (std::size_t cut = 0; cut <= std::strlen(signs); ++cut) {
            GroupDecoder decoder(Base64Alphabet(), '=');
            std::string output;
            // Any of the three calls may throw, depending on the cut and on whether the fault
            // shows before Finish. The position must still count from the start of the whole text,
            // not of the piece.
            try {
                decoder.Feed(std::string_view(signs).substr(0, cut), output);
                decoder.Feed(std::string_view(signs).substr(cut), output);
                decoder.Finish(output);
                ADD_FAILURE() << signs << " decoded";
            } catch (const DecodeError& error) {
                EXPECT_EQ(error.position(), position) << signs << " cut at " << cut;
            }
        }
    }
}

TEST(Interop, Base64AgreesWithCoreutils) {
    if (!HaveTool("base64")) {
        GTEST_SKIP() << "base64 is not installed; the comparison is skipped";
    }
    for (std::size_t size : {0, 1, 2, 3, 1000, 100000}) {
        const std::string bytes = RandomBytes(size, 20 + static_cast<unsigned>(size));
        EXPECT_EQ(Base64Encode(bytes), RunTool("base64 -w0", bytes).out) << size;
        // The option -w0 turns off line wrapping, which MimeDecode would refuse. Base64Decode
        // skips line breaks, so the next check can give it the wrapped form.
        EXPECT_EQ(MimeDecode(RunTool("base64 -w0", bytes).out), bytes) << size;
        EXPECT_EQ(Base64Decode(RunTool("base64", bytes).out), bytes) << size << ", wrapped";
        EXPECT_EQ(RunTool("base64 -d", Base64Encode(bytes)).out, bytes) << size;
    }
}

TEST(Interop, UuencodeBodyDecodesWithUudecode) {
    if (!HaveTool("uudecode") || !HaveTool("uuencode")) {
        GTEST_SKIP() << "uuencode/uudecode (sharutils) are not installed; the comparison is "
                        "skipped";
    }
    for (std::size_t size : {0, 1, 2, 3, 44, 45, 46, 50, 63, 64, 90, 91, 1000, 100000}) {
        const std::string bytes = RandomBytes(size, 40 + static_cast<unsigned>(size));
        const std::string body = UuEncode(bytes);
        // The body of an empty text is itself the zero-length line that ends the data.
        const std::string file =
            "begin 644 out.bin\n" + body + (size == 0 ? "\nend\n" : "\n`\nend\n");
        // Writing to standard output overrides the file name in the begin line, so no out.bin is
        // left behind.
        const auto decoded = RunTool("uudecode -o /dev/stdout", file);
        EXPECT_EQ(decoded.status, 0) << size << ": " << decoded.err;
        EXPECT_EQ(decoded.out, bytes) << size;

        // And the lines uuencode writes decode here, its begin line taken off.
        const std::string encoded = RunTool("uuencode in.bin", bytes).out;
        // Everything after the first LF is passed on, including the closing lines. The decoder has
        // to stop at the zero-length line by itself.
        EXPECT_EQ(UuDecode(encoded.substr(encoded.find('\n') + 1)), bytes) << size;
    }
}

}  // namespace
