/*
 * Checks a tokenizer that cuts HTML into coloured tokens and a writer that turns them into RTF,
 * both reached through one class. Tokens walks a text with AtEnd, CurrentToken and NextToken and
 * copies out each token's bytes, type and colour; Body cuts the RTF down to what lies between the
 * header and the closing brace. Tables and short texts give the expected results of both. The last
 * tests save a checkpoint at a token and resume from it, where the walk must carry on with what
 * follows that token.
 */
#include "html/html_rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using T = THTMLRTF;

struct Tok {
    std::string text;
    T::TTokenType type;
    int color;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tok& token) {
    return out << '"' << token.text << "\" type " << int{token.type} << " colour " << token.color;
}

// An empty token stays in the list with empty text, so a test sees it. A zero byte ends the walk,
// and what follows it gives no token.
std::vector<Tok> Tokens(std::string_view text) {
    THTMLRTF tokenizer;
    tokenizer.SetText(text);
    std::vector<Tok> tokens;
    while (!tokenizer.AtEnd()) {
        const T::Token token = tokenizer.CurrentToken();
        tokens.push_back(Tok{std::string(text.substr(static_cast<std::size_t>(token.Offset),
                                                     static_cast<std::size_t>(token.Length))),
                             token.Type, token.Color});
        tokenizer.NextToken();
    }
    return tokens;
}

std::string Body(std::string_view text) {
    THTMLRTF writer;
    writer.SetText(text);
    const std::string rtf = writer.GetRtf();
    const std::string start = "\\fs20\\f0 ";
    // The first match is the one in the header, since the text comes after it and its own
    // backslashes are doubled. The final 1 drops the closing brace; for an empty text nothing
    // remains between the two.
    const std::size_t body = rtf.find(start) + start.size();
    return rtf.substr(body, rtf.size() - body - 1);
}

// The last number is the N of the \cfN code before the token, an index into the colour table of
// the header. There 7 is pure blue, 9 pure red and 6 a darker green.
const Tok kLess{"<", T::ttSymbol, 7};
const Tok kGreater{">", T::ttSymbol, 7};
const Tok kEquals{"=", T::ttSymbol, 7};
const Tok kBlank{" ", T::ttBlank, 5};
const Tok kCrLf{"\r\n", T::ttBlank, 5};

TEST(THTMLRTF, WorkedExample) {
    const std::string text = "<A HREF=x.html>Hi &amp; bye</A>\r\n";
    const std::vector<Tok> expected{
        kLess,
        {"A", T::ttKnownTag, 4},
        kBlank,
        {"HREF", T::ttName, 3},
        kEquals,
        {"x.html", T::ttValue, 10},
        kGreater,
        {"Hi ", T::ttText, 8},
        {"&amp;", T::ttEntity, 11},
        {" bye", T::ttText, 8},
        kLess,
        {"/A", T::ttKnownTag, 4},
        kGreater,
        kCrLf,
    };
    EXPECT_EQ(Tokens(text), expected);
    // Each token gives \cfN, a space that ends the code, and its bytes, so the blank after A shows
    // as two spaces. The line break differs: \par goes before its own \cf5, and the raw CR LF
    // after it is layout that an RTF reader ignores.
    EXPECT_EQ(Body(text),
              "\\cf7 <\\cf4 A\\cf5  \\cf3 HREF\\cf7 =\\cf10 x.html\\cf7 >\\cf8 Hi \\cf11 &amp;"
              "\\cf8  bye\\cf7 <\\cf4 /A\\cf7 >\\par\\cf5 \r\n");
}

struct TokenCase {
    const char* name;
    // A std::string, so that a case can hold a zero byte inside its text.
    std::string text;
    std::vector<Tok> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << c.name;
}

class Tokenizes : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizes, IntoTheseTokens) {
    EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens);
}

const Tok kB{"B", T::ttKnownTag, 4};

// Before any tag the text is read like the inside of a tag, and ">" switches to text. An entity
// right after ">" or after another entity has an empty text token before it, and "<" with no tag
// word behind it gives an empty unknown tag. An opener may share its last signs with the closer:
// in "<!-->" the token "<!--" is followed by ">", which ends the comment. Comments and scripts go
// on after a line break, which is a blank token of its own. "&divide" is known without its
// semicolon, so the semicolon becomes text.
INSTANTIATE_TEST_SUITE_P(
    THTMLRTF, Tokenizes,
    testing::Values(
        TokenCase{"EmptyText", "", {}},
        TokenCase{
            "BoldText",
            "<B>Hi</B>",
            {kLess, kB, kGreater, {"Hi", T::ttText, 8}, kLess, {"/B", T::ttKnownTag, 4}, kGreater}},
        TokenCase{"TagNamesIgnoreCase", "<b>", {kLess, {"b", T::ttKnownTag, 4}, kGreater}},
        TokenCase{"UnknownTagIsRed", "<H7>", {kLess, {"H7", T::ttUnknownTag, 9}, kGreater}},
        TokenCase{"HashOf244OrMoreIsAName",
                  "<zzzzzzzzzz>",
                  {kLess, {"zzzzzzzzzz", T::ttName, 3}, kGreater}},
        TokenCase{"NoClosingInput", "</INPUT>", {kLess, {"/INPUT", T::ttUnknownTag, 9}, kGreater}},
        TokenCase{"LettersAfterADigitAreNotTheTagName",
                  "<H1A>",
                  {kLess, {"H1", T::ttKnownTag, 4}, {"A", T::ttName, 3}, kGreater}},
        TokenCase{
            "Doctype",
            "<!DOCTYPE html>",
            {kLess, {"!DOCTYPE", T::ttKnownTag, 4}, kBlank, {"html", T::ttName, 3}, kGreater}},
        TokenCase{"ProcessingInstructionStartsNoWord",
                  "<?xml",
                  {kLess, {"", T::ttUnknownTag, 9}, {"?xml", T::ttName, 3}}},
        TokenCase{"CommentGoesOnAfterALineBreak",
                  "<!-- a\r\nb -->x",
                  {{"<!--", T::ttComment, 2},
                   {" a", T::ttComment, 2},
                   kCrLf,
                   {"b -->", T::ttComment, 2},
                   {"x", T::ttText, 8}}},
        TokenCase{"ScriptGoesOnAfterALineBreak",
                  "<% a\nb %>x",
                  {{"<%", T::ttScript, 1},
                   {" a", T::ttScript, 1},
                   {"\n", T::ttBlank, 5},
                   {"b %>", T::ttScript, 1},
                   {"x", T::ttText, 8}}},
        TokenCase{"ScriptClosedByItsOwnPercent",
                  "<%>x",
                  {{"<%", T::ttScript, 1}, {">", T::ttScript, 1}, {"x", T::ttText, 8}}},
        TokenCase{"CommentClosedByItsOwnDashes",
                  "<!-->x",
                  {{"<!--", T::ttComment, 2}, {">", T::ttComment, 2}, {"x", T::ttText, 8}}},
        TokenCase{"QuotedValueIsGreen",
                  "<a href=\"x y\">",
                  {kLess,
                   {"a", T::ttKnownTag, 4},
                   kBlank,
                   {"href", T::ttName, 3},
                   kEquals,
                   {"\"x y\"", T::ttValue, 6},
                   kGreater}},
        TokenCase{"UnclosedValueEndsAtTheLineEnd",
                  "<a href=\"x>\r\n",
                  {kLess,
                   {"a", T::ttKnownTag, 4},
                   kBlank,
                   {"href", T::ttName, 3},
                   kEquals,
                   {"\"x>", T::ttValue, 6},
                   kCrLf}},
        TokenCase{"NamesStopAtQuotesAndEquals",
                  "<p a\"b\"=c>",
                  {kLess,
                   {"p", T::ttKnownTag, 4},
                   kBlank,
                   {"a", T::ttName, 3},
                   {"\"b\"", T::ttString, 6},
                   kEquals,
                   {"c", T::ttValue, 10},
                   kGreater}},
        TokenCase{"Entities",
                  ">&amp;&AMP;&amp &#133;&divide;",
                  {kGreater,
                   {"", T::ttText, 8},
                   {"&amp;", T::ttEntity, 11},
                   {"", T::ttText, 8},
                   {"&AMP;", T::ttEntity, 11},
                   {"&amp &#133;", T::ttText, 8},
                   {"&divide", T::ttEntity, 11},
                   {";", T::ttText, 8}}},
        TokenCase{"TextStopsAtControlBytesNotAtBlanks",
                  ">a b\tc",
                  {kGreater, {"a b", T::ttText, 8}, {"\t", T::ttBlank, 5}, {"c", T::ttText, 8}}},
        TokenCase{"TabOnlyStartsABlank",
                  "a \t\t b",
                  {{"a", T::ttName, 3},
                   {" ", T::ttBlank, 5},
                   {"\t", T::ttBlank, 5},
                   {"\t ", T::ttBlank, 5},
                   {"b", T::ttName, 3}}},
        TokenCase{"SlashesAfterBlanksShowAsComment",
                  ">  // note",
                  {kGreater, {"  // note", T::ttText, 2}}},
        TokenCase{"LeadingPartIsLikeTheInsideOfATag",
                  "word \"quoted\" a=b",
                  {{"word", T::ttName, 3},
                   kBlank,
                   {"\"quoted\"", T::ttString, 6},
                   kBlank,
                   {"a", T::ttName, 3},
                   kEquals,
                   {"b", T::ttValue, 10}}},
        TokenCase{"LoneAmpersandBeforeAnyTagSwitchesToText",
                  "& x<B>",
                  {{"", T::ttEntity, 11}, {"& x", T::ttText, 8}, kLess, kB, kGreater}},
        TokenCase{"CyrillicTagNameStartsNoWord",
                  "<\xC0\xC1>",
                  {kLess, {"", T::ttUnknownTag, 9}, {"\xC0\xC1", T::ttName, 3}, kGreater}},
        TokenCase{"LoneCarriageReturnIsALineBreak", "\r\r\n", {{"\r", T::ttBlank, 5}, kCrLf}},
        TokenCase{"NulEndsTheText", std::string("a\0b", 3), {{"a", T::ttName, 3}}}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(THTMLRTF, TagNameTable) {
    struct Case {
        std::string name;
        T::TTokenType type;
    };
    const Case cases[] = {
        {"A", T::ttKnownTag},           {"I", T::ttKnownTag},        {"AH", T::ttUnknownTag},
        {"H01", T::ttUnknownTag},       {"legend", T::ttKnownTag},   {"/LEGEND", T::ttKnownTag},
        {"OBJECT", T::ttKnownTag},      {"/Var", T::ttKnownTag},     {"BLOCKQUOTE", T::ttKnownTag},
        {"/BLOCKQUOTE", T::ttKnownTag}, {"/ACRONYM", T::ttKnownTag}, {"/OPTION", T::ttKnownTag},
        {"!doctype", T::ttKnownTag},    {"FRAMESET", T::ttKnownTag}, {"/SERVER", T::ttKnownTag},
        {"TEXTAREA", T::ttKnownTag},    {"NOSCRIPT", T::ttKnownTag}, {"/MULTICOL", T::ttKnownTag},
        {"Q", T::ttKnownTag},           {"XMP", T::ttKnownTag},      {"TABLE", T::ttKnownTag},
        {"TBL", T::ttUnknownTag},
    };
    for (const Case& c : cases) {
        const std::vector<Tok> tokens = Tokens("<" + c.name + ">");
        // The name must be a single token between "<" and ">"; this also guards the index 1 below.
        ASSERT_EQ(tokens.size(), 3u) << c.name;
        EXPECT_EQ(tokens[1].type, c.type) << c.name;
    }
}

// For these tags the opening form is known and the form with a slash is not. The slash belongs to
// the name token, so "</HR>" is read as "<", "/HR" and ">", and the second token is the one to
// look at.
TEST(THTMLRTF, EmptyTagsHaveNoClosingForm) {
    for (const std::string name :
         {"BASE", "AREA", "HR", "BR", "IMG", "COL", "META", "LINK", "FRAME", "WBR", "PARAM",
          "SPACER", "KEYGEN", "NEXTID", "INPUT", "BASEFONT", "BGSOUND", "ISINDEX", "PLAINTEXT"}) {
        EXPECT_EQ(Tokens("<" + name + ">")[1].type, T::ttKnownTag) << name;
        EXPECT_EQ(Tokens("</" + name + ">")[1].type, T::ttUnknownTag) << name;
    }
}

TEST(THTMLRTF, EntityList) {
    struct Case {
        std::string entity;
        bool known;
    };
    const Case cases[] = {
        {"&quot;", true},  {"&nbsp;", true},    {"&aelig;", true}, {"&AElig;", true},
        {"&euro;", true},  {"&#9;", true},      {"&ldots;", true}, {"&#152;", true},
        {"&#215;", true},  {"&hellip;", false}, {"&#133;", false}, {"&#160;", false},
        {"&#169;", false}, {"&divide", true},
    };
    for (const Case& c : cases) {
        // The ">" puts the tokenizer into text, where entities are looked for. An unknown one
        // stays text, so the last token then has another type, even if its bytes are the same.
        const std::vector<Tok> tokens = Tokens(">" + c.entity);
        const Tok entity{c.entity, T::ttEntity, 11};
        EXPECT_EQ(tokens.back() == entity, c.known) << c.entity;
    }
}

// The entity names are looked up by their first signs: runs of "&" and near misses between
// known names still give the entities that the text spells, in either case.
TEST(THTMLRTF, EntitiesAmongRunsOfAmpersands) {
    // Of the three leading ampersands the third begins "&AmP;", so two are left as text. "&#1" and
    // "&#12" come near "&#127;" but lack its end, and "&aGRAVE" has no semicolon, so these stay
    // text up to the ampersand of the next real entity.
    const std::vector<Tok> expected = {
        {">", T::ttSymbol, 7},         {"&&", T::ttText, 8},        {"&AmP;", T::ttEntity, 11},
        {"&#1&#12&", T::ttText, 8},    {"&#127;", T::ttEntity, 11}, {"&&aGRAVE", T::ttText, 8},
        {"&Agrave;", T::ttEntity, 11}, {"&", T::ttText, 8},
    };
    EXPECT_EQ(Tokens(">&&&AmP;&#1&#12&&#127;&&aGRAVE&Agrave;&"), expected);
}

TEST(THTMLRTF, SpecialCharactersAreEscaped) {
    // Backslash and braces get a backslash in front, or an RTF reader would take them as control
    // signs. Before the first tag they do not end a name, so "a\b{c}" is one token and gets one
    // colour code.
    EXPECT_EQ(Body("a\\b{c}>}{\\"), "\\cf3 a\\\\b\\{c\\}\\cf7 >\\cf8 \\}\\{\\\\");
}

TEST(THTMLRTF, EmptyTextGivesTheFrameWithThePalette) {
    THTMLRTF writer;
    writer.SetText("");
    // Without tokens no colour code is written. The table's twelve entries count from 0, so they
    // serve \cf0 to \cf11, and their order must match the tokens' colour numbers.
    EXPECT_EQ(writer.GetRtf(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern\\ Courier "
              "New;}}\r\n"
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green128\\blue0;\\red128\\green0\\blue0;"
              "\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;"
              "\\red0\\green128\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;"
              "\\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green0\\blue0;}\r\n"
              "\\deflang1033\\pard\\plain\\f0\\fs20\\f0 }");
}

// Saves a checkpoint at each token and starts a fresh tokenizer from each of them. A checkpoint
// taken at token i resumes at token i + 1, so the inner loop starts there, and the last checkpoint
// resumes at the end. The comment and the script in the text cross a line break, so some
// checkpoints must carry that state.
TEST(THTMLRTF, ResumingFromAnyCheckpointGivesTheTokensThatFollowed) {
    const std::string text =
        "lead \"q\" & <p class=\"c\" id=x>a &amp; b<!-- c\r\nd --><% e\r\nf %>&divide;</p>\r\n";
    THTMLRTF full;
    full.SetText(text);
    std::vector<T::Checkpoint> checkpoints;
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    while (!full.AtEnd()) {
        // Taken before NextToken, so that checkpoint i and span i belong to the same token.
        checkpoints.push_back(full.SaveCheckpoint());
        const T::Token token = full.CurrentToken();
        spans.emplace_back(token.Offset, token.Length);
        full.NextToken();
    }
    for (std::size_t i = 0; i < checkpoints.size(); ++i) {
        THTMLRTF resumed;
        resumed.Resume(text, checkpoints[i]);
        for (std::size_t j = i + 1; j < spans.size(); ++j) {
            ASSERT_FALSE(resumed.AtEnd()) << i;
            const T::Token token = resumed.CurrentToken();
            ASSERT_EQ(std::make_pair(token.Offset, token.Length), spans[j]) << i << " " << j;
            resumed.NextToken();
        }
        EXPECT_TRUE(resumed.AtEnd()) << i;
    }
}

TEST(THTMLRTF, CheckpointBeyondTheTextIsRefused) {
    THTMLRTF tokenizer;
    tokenizer.SetText("<b>long text</b>");
    while (!tokenizer.AtEnd()) {
        tokenizer.NextToken();
    }
    // The checkpoint lies at 16, the end of the old text, while the new one has 3 bytes. An offset
    // past the end cannot be resumed from, and the call throws.
    EXPECT_THROW(tokenizer.Resume("<b>", tokenizer.SaveCheckpoint()), std::invalid_argument);
}

TEST(THTMLRTF, ResumingWhereAnEntityWasGoneTakesTheTextAsText) {
    THTMLRTF tokenizer;
    tokenizer.SetText(">&amp;");
    tokenizer.NextToken();
    // This is the empty text token that stands before "&amp;", at offset 1.
    ASSERT_EQ(tokenizer.CurrentToken().Length, 0);
    THTMLRTF resumed;
    // In the new text "&a" is no entity. Resuming still gives an empty token first, then "&a" as
    // text at offset 1 with length 2, and the walk goes on to the end.
    resumed.Resume(">&a", tokenizer.SaveCheckpoint());
    EXPECT_EQ(resumed.CurrentToken().Length, 0);
    resumed.NextToken();
    const T::Token text = resumed.CurrentToken();
    EXPECT_EQ(text.Type, T::ttText);
    EXPECT_EQ(std::make_pair(text.Offset, text.Length), std::make_pair(1, 2));
    resumed.NextToken();
    EXPECT_TRUE(resumed.AtEnd());
}

}  // namespace
