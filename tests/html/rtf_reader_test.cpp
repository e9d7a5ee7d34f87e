/*
 * Feeds short RTF strings to rtf::ReadRtf and checks the document or the error that comes back.
 * The first test compares only the text, whose Cyrillic letters come out as single bytes of code
 * page 1251. The second checks how runs cut that text into formatted pieces, with the font and
 * colour tables read beside it. The last expects a ReadError that carries a byte offset and a
 * reason. Input that is merely cut short still yields the text read so far, so such cases stand
 * with the text and not with the errors.
 */
#include "html/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReadRtf, Text) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "{\\rtf1 Hello}", "Hello"},
        {"one blank ends a control word", "{\\rtf1\\b Hi\\b0  there}", "Hi there"},
        {"escaped specials", "{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        {"hex bytes", "{\\rtf1 \\'c0\\'E9}", "\xC0\xE9"},
        {"malformed hex is dropped", "{\\rtf1 \\'zz\\'c}", "zzc"},
        {"special symbols", "{\\rtf1 a\\~b\\-c\\_d\\|e\\:f}",
         "a\xA0"
         "bc-def"},
        {"line breaks", "{\\rtf1 a\r\nb\\par c\\line d\\tab e}", "ab\r\nc\r\nd\te"},
        {"backslash before a line end", "{\\rtf1 a\\\nb}", "a\r\nb"},
        {"named characters", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote}",
         "\x97\x96\x95\x91\x92"},
        {"unicode with one fallback", "{\\rtf1 \\u1055?x}", "\xCFx"},
        {"unicode with a hex fallback", "{\\rtf1 \\u1105\\'b8x}", "\xB8x"},
        {"unicode fallback length", "{\\rtf1\\uc2 \\u1055 abc}",
         "\xCF"
         "c"},
        {"unicode without fallback", "{\\rtf1\\uc0 \\u1055 x}", "\xCFx"},
        {"fallback ends with its group", "{\\rtf1{\\uc3 \\u1055 a}bc}",
         "\xCF"
         "bc"},
        {"negative unicode", "{\\rtf1 \\u-3913?x}", "?x"},
        {"unicode outside the code page", "{\\rtf1 \\u20013?x}", "?x"},
        {"skipped destinations",
         "{\\rtf1{\\*\\generator g;}{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}"
         "{\\pict\\bin2 }{}a{\\*\\unknown{\\nested b}}c}",
         "ac"},
        {"tables are not text",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}x}", "x"},
        {"raw cyrillic bytes", "{\\rtf1\\ansicpg1252 \xCF\xF0\xE8}", "\xCF\xF0\xE8"},
        {"leading blanks", "\r\n {\\rtf1 a}", "a"},
        {"text after the document", "{\\rtf1 a}}b", "a"},
        {"unclosed groups", "{\\rtf1 a{\\b b", "ab"},
        {"cut after a backslash", "{\\rtf1 a\\", "a"},
        {"cut inside binary data", "{\\rtf1 a\\bin99 xy", "a"},
        {"huge parameter", "{\\rtf1\\uc99999999999999999 \\u65 x}", "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rtf::ReadRtf(c.rtf).Text, c.text) << c.name;
    }
}

TEST(ReadRtf, RunsFollowColorFontAndSize) {
    const rtf::Document document = rtf::ReadRtf(
        "{\\rtf1\\deff1{\\fonttbl{\\f0\\fmodern\\ Courier New;}{\\f1\\froman Times;}}"
        "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs20\\cf1 red\\cf2 blue{\\cf1 r}b\\cf2 b\\par\\cf9 x\\plain y}");
    struct Expected {
        std::string text;
        int color_index;
        Color color;
        int font;
        int size;
    };
    const Color red = MakeColor(255, 0, 0);
    const Color blue = MakeColor(0, 0, 255);
    // A repeated \cf2 starts a new run though the colour stays the same, and \par makes a run of
    // its own. Index 9 lies past the three colours of the table, so the run keeps the 9 but gets
    // colour 0. \plain goes back to font 1, named by \deff1, with size 24 and colour index 0.
    const std::vector<Expected> expected{
        {"red", 1, red, 0, 20}, {"blue", 2, blue, 0, 20}, {"r", 1, red, 0, 20},
        {"b", 2, blue, 0, 20},  {"b", 2, blue, 0, 20},    {"\r\n", 2, blue, 0, 20},
        {"x", 9, 0, 0, 20},     {"y", 0, 0, 1, 24},
    };
    // A wrong count must stop the test here, since the loop indexes Runs by the length of the
    // expected list.
    ASSERT_EQ(document.Runs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const rtf::Run& run = document.Runs[i];
        EXPECT_EQ(document.Text.substr(run.Start, run.Length), expected[i].text) << i;
        EXPECT_EQ(run.ColorIndex, expected[i].color_index) << i;
        EXPECT_EQ(run.TextColor, expected[i].color) << i;
        EXPECT_EQ(run.Font, expected[i].font) << i;
        EXPECT_EQ(run.FontSize, expected[i].size) << i;
    }
    ASSERT_EQ(document.Fonts.size(), 2u);
    EXPECT_EQ(document.Fonts[0].Name, "Courier New");
    EXPECT_EQ(document.Fonts[1].Number, 1);
    EXPECT_EQ(document.Fonts[1].Name, "Times");
    EXPECT_EQ(document.Colors, (std::vector<Color>{0, red, blue}));
}

TEST(ReadRtf, Errors) {
    struct Case {
        const char* name;
        std::string rtf;
        std::size_t position;
        std::string reason;
    };
    // "{\rtf1" fills bytes 0 to 5 and opens level 1, so level 1001 opens at 6 + 999 = 1005. The
    // overlong word is reported at its first letter, byte 7, just after its backslash.
    const Case cases[] = {
        {"empty", "", 0, "not an RTF document"},
        {"plain text", "  hello", 2, "not an RTF document"},
        {"group without rtf", "{\\ansi x}", 0, "not an RTF document"},
        {"deep nesting", "{\\rtf1" + std::string(2000, '{'), 1005, "nested more than 1000 deep"},
        {"overlong control word", "{\\rtf1\\" + std::string(40, 'x'), 7, "longer than 32 letters"},
    };
    for (const Case& c : cases) {
        try {
            rtf::ReadRtf(c.rtf);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const rtf::ReadError& error) {
            EXPECT_EQ(error.Position(), c.position) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

}  // namespace
