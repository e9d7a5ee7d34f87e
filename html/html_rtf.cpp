#include "html/html_rtf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "html/html_rtf_masks.h"
#include "transform/cp1251.h"

namespace {

constexpr int kBucketCount = 244;

constexpr std::array<int, 256> MakeLetterWeight() {
    std::array<int, 256> weight{};
    for (int letter = 0; letter < 26; ++letter) {
        weight['A' + letter] = letter + 1;
        weight['a' + letter] = letter + 1;
    }
    weight['/'] = 122;
    weight['!'] = 123;
    return weight;
}

constexpr std::array<int, 256> LetterWeight = MakeLetterWeight();

constexpr bool IsWordLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '!';
}

constexpr bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

using rtf_masks::BlockMasks;
using rtf_masks::IsLineEnd;
using rtf_masks::IsRtfSpecial;
using rtf_masks::kByteClass;
using rtf_masks::kEndsBlock;
using rtf_masks::kEndsName;
using rtf_masks::kEndsString;
using rtf_masks::kEndsText;
using rtf_masks::kEndsValue;
using rtf_masks::kGoesOnBlank;
using rtf_masks::kHighByte;
using rtf_masks::kRtfSign;

// What each byte selects in a dispatching state.
enum CharHandler : std::uint8_t {
    kHandleNull,
    kHandleSpace,
    kHandleLineFeed,
    kHandleReturn,
    kHandleQuote,
    kHandleAmpersand,
    kHandleTagOpen,
    kHandleEquals,
    kHandleTagClose,
    kHandleWord,
};

constexpr std::array<std::uint8_t, 256> CharHandlers = [] {
    std::array<std::uint8_t, 256> handlers{};
    handlers.fill(kHandleWord);
    for (int byte = 1; byte <= 32; ++byte) {
        handlers[static_cast<std::size_t>(byte)] = kHandleSpace;
    }
    handlers[0] = kHandleNull;
    handlers['\n'] = kHandleLineFeed;
    handlers['\r'] = kHandleReturn;
    handlers['"'] = kHandleQuote;
    handlers['&'] = kHandleAmpersand;
    handlers['<'] = kHandleTagOpen;
    handlers['='] = kHandleEquals;
    handlers['>'] = kHandleTagClose;
    return handlers;
}();

constexpr unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

constexpr std::int64_t KeywordHash(std::string_view word) {
    std::int64_t sum = 0;
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        sum += IsDigit(byte) ? byte - '0' : LetterWeight[byte];
    }
    return sum;
}

struct TagBucketEntry {
    int hash;
    std::array<std::string_view, 3> keywords;
};

constexpr std::array<TagBucketEntry, 135> kTagNameTable{{
    {1, {"A", "", ""}},
    {2, {"B", "", ""}},
    {8, {"DD", "", ""}},
    {9, {"I", "H1", ""}},
    {10, {"H2", "", ""}},
    {11, {"H3", "", ""}},
    {12, {"H4", "", ""}},
    {13, {"H5", "", ""}},
    {14, {"H6", "", ""}},
    {16, {"DL", "P", ""}},
    {17, {"KBD", "Q", ""}},
    {18, {"BIG", "EM", "HEAD"}},
    {19, {"S", "", ""}},
    {20, {"BR", "", ""}},
    {21, {"DEL", "LI", "U"}},
    {23, {"ABBR", "", ""}},
    {24, {"DFN", "DT", "TD"}},
    {25, {"AREA", "", ""}},
    {26, {"HR", "", ""}},
    {27, {"BASE", "CODE", "OL"}},
    {28, {"TH", "", ""}},
    {29, {"EMBED", "IMG", ""}},
    {30, {"COL", "MAP", ""}},
    {31, {"DIR", "", ""}},
    {32, {"LABEL", "", ""}},
    {33, {"UL", "", ""}},
    {35, {"DIV", "", ""}},
    {37, {"CITE", "", ""}},
    {38, {"THEAD", "TR", ""}},
    {39, {"META", "PRE", ""}},
    {40, {"TABLE", "TT", ""}},
    {41, {"var", "", ""}},
    {42, {"INS", "SUB", ""}},
    {43, {"FRAME", "WBR", ""}},
    {46, {"BODY", "LINK", ""}},
    {47, {"LEGend", "", ""}},
    {48, {"BLINK", "", ""}},
    {49, {"NOBR", "PARAM", "SAMP"}},
    {50, {"SPAN", "", ""}},
    {52, {"FORM", "IFRAME", ""}},
    {53, {"HTML", "MENU", "XMP"}},
    {55, {"FONT", "object", ""}},
    {56, {"SUP", "", ""}},
    {57, {"SMALL", "", ""}},
    {58, {"NOEMBED", "", ""}},
    {61, {"LAYER", "", ""}},
    {62, {"SPACER", "", ""}},
    {64, {"SELECT", "", ""}},
    {65, {"CENTER", "", ""}},
    {66, {"TBODY", "TITLE", ""}},
    {67, {"KEYGEN", "", ""}},
    {70, {"ADDRESS", "APPLET", "ILAYER"}},
    {76, {"NEXTID", "TFOOT", ""}},
    {78, {"CAPTION", "", ""}},
    {80, {"FIELDSET", "INPUT", "MARQUEE"}},
    {81, {"STYLE", "", ""}},
    {82, {"BASEFONT", "BGSOUND", "STRIKE"}},
    {83, {"COMMENT", "", ""}},
    {84, {"ISINDEX", "", ""}},
    {85, {"SCRIPT", "", ""}},
    {87, {"SERVER", "FRAMESET", ""}},
    {89, {"ACRONYM", "OPTION", ""}},
    {90, {"LISTING", "NOLAYER", ""}},
    {91, {"NOFRAMES", "", ""}},
    {92, {"BUTTON", "", ""}},
    {93, {"STRONG", "", ""}},
    {94, {"TEXTAREA", "", ""}},
    {105, {"MULTICOL", "", ""}},
    {107, {"COLGROUP", "", ""}},
    {114, {"NOSCRIPT", "", ""}},
    {121, {"BLOCKQUOTE", "PLAINTEXT", ""}},
    {123, {"/A", "", ""}},
    {124, {"/B", "", ""}},
    {130, {"/DD", "", ""}},
    {131, {"/I", "/H1", ""}},
    {132, {"/H2", "", ""}},
    {133, {"/H3", "", ""}},
    {134, {"/H4", "", ""}},
    {135, {"/H5", "", ""}},
    {136, {"/H6", "", ""}},
    {138, {"/DL", "/P", ""}},
    {139, {"/KBD", "/Q", ""}},
    {140, {"/BIG", "/EM", "/HEAD"}},
    {141, {"/S", "", ""}},
    {143, {"/DEL", "/LI", "/U"}},
    {145, {"/ABBR", "", ""}},
    {146, {"/DFN", "/DT", "/TD"}},
    {149, {"/CODE", "/OL", ""}},
    {150, {"/TH", "", ""}},
    {151, {"/EMBED", "", ""}},
    {152, {"/MAP", "", ""}},
    {153, {"/DIR", "", ""}},
    {154, {"/LABEL", "", ""}},
    {155, {"/UL", "", ""}},
    {157, {"/DIV", "", ""}},
    {159, {"/CITE", "", ""}},
    {160, {"/THEAD", "/TR", ""}},
    {161, {"/PRE", "", ""}},
    {162, {"/TABLE", "/TT", ""}},
    {163, {"/var", "", ""}},
    {164, {"/INS", "/SUB", ""}},
    {168, {"/BODY", "", ""}},
    {169, {"/LEGend", "", ""}},
    {170, {"/BLINK", "", ""}},
    {171, {"/NOBR", "/SAMP", ""}},
    {172, {"/SPAN", "", ""}},
    {174, {"/FORM", "/IFRAME", ""}},
    {175, {"/HTML", "/MENU", "/XMP"}},
    {177, {"/FONT", "/object", ""}},
    {178, {"/SUP", "", ""}},
    {179, {"/SMALL", "", ""}},
    {180, {"/NOEMBED", "", ""}},
    {183, {"/LAYER", "", ""}},
    {186, {"/SELECT", "", ""}},
    {187, {"/CENTER", "", ""}},
    {188, {"/TBODY", "/TITLE", ""}},
    {192, {"/ADDRESS", "/APPLET", "/ILAYER"}},
    {198, {"/TFOOT", "", ""}},
    {200, {"/CAPTION", "", ""}},
    {202, {"/FIELDSET", "/MARQUEE", ""}},
    {203, {"/STYLE", "", ""}},
    {204, {"/STRIKE", "", ""}},
    {205, {"/COMMENT", "", ""}},
    {207, {"/SCRIPT", "", ""}},
    {209, {"/FRAMESET", "/SERVER", ""}},
    {211, {"/ACRONYM", "/OPTION", "!DOCTYPE"}},
    {212, {"/LISTING", "/NOLAYER", ""}},
    {213, {"/NOFRAMES", "", ""}},
    {214, {"/BUTTON", "", ""}},
    {215, {"/STRONG", "", ""}},
    {216, {"/TEXTAREA", "", ""}},
    {227, {"/MULTICOL", "", ""}},
    {229, {"/COLGROUP", "", ""}},
    {236, {"/NOSCRIPT", "", ""}},
    {243, {"/BLOCKQUOTE", "", ""}},
}};

constexpr std::array<std::string_view, 151> kEntityNames{{
    "&amp;",    "&lt;",     "&gt;",     "&quot;",   "&trade;",  "&nbsp;",   "&copy;",   "&reg;",
    "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;", "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;",
    "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;", "&Iacute;", "&Icirc;",  "&Iuml;",
    "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;", "&Ouml;",   "&Oslash;",
    "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",  "&szlig;",  "&agrave;",
    "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;", "&egrave;",
    "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",   "&eth;",
    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&oslash;", "&ugrave;",
    "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;",   "&iexcl;",  "&cent;",
    "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",   "&uml;",    "&ordf;",   "&laquo;",
    "&shy;",    "&macr;",   "&deg;",    "&plusmn;", "&sup2;",   "&sup3;",   "&acute;",  "&micro;",
    "&middot;", "&cedil;",  "&sup1;",   "&ordm;",   "&raquo;",  "&frac14;", "&frac12;", "&frac34;",
    "&iquest;", "&times;",  "&divide",  "&euro;",   "&#9;",     "&#127;",   "&#128;",   "&#129;",
    "&#130;",   "&#131;",   "&#132;",   "&ldots;",  "&#134;",   "&#135;",   "&#136;",   "&#137;",
    "&#138;",   "&#139;",   "&#140;",   "&#141;",   "&#142;",   "&#143;",   "&#144;",   "&#152;",
    "&#153;",   "&#154;",   "&#155;",   "&#156;",   "&#157;",   "&#158;",   "&#159;",   "&#161;",
    "&#162;",   "&#163;",   "&#164;",   "&#165;",   "&#166;",   "&#167;",   "&#168;",   "&#170;",
    "&#175;",   "&#176;",   "&#177;",   "&#178;",   "&#180;",   "&#181;",   "&#183;",   "&#184;",
    "&#185;",   "&#186;",   "&#188;",   "&#189;",   "&#190;",   "&#191;",   "&#215;",
}};

// The entity names grouped by the three signs after "&", in either case, each group in list
// order: a lookup compares only the names that can match, so that a run of "&" or of "&#1"
// costs no more than any other text. Every name has at least three signs after its "&".
constexpr std::size_t kEntityGroupCount = 1021;

constexpr std::size_t EntityGroup(unsigned char a, unsigned char b, unsigned char c) {
    return (AsciiLower(a) * 961u + AsciiLower(b) * 31u + AsciiLower(c)) % kEntityGroupCount;
}

constexpr std::size_t EntityGroupOf(std::string_view name) {
    return EntityGroup(static_cast<unsigned char>(name[1]), static_cast<unsigned char>(name[2]),
                       static_cast<unsigned char>(name[3]));
}

constexpr bool EntityNamesAreGroupable() {
    for (std::string_view name : kEntityNames) {
        if (name.size() < 4 || name[0] != '&') {
            return false;
        }
    }
    return true;
}
static_assert(EntityNamesAreGroupable(), "every entity name is \"&\" and three signs or more");

struct EntityGroups {
    // The names of group g are Order[First[g]] up to Order[First[g + 1]].
    std::array<std::uint8_t, kEntityGroupCount + 1> First{};
    std::array<std::uint8_t, kEntityNames.size()> Order{};
};

constexpr EntityGroups kEntityGroups = [] {
    EntityGroups groups;
    for (std::string_view name : kEntityNames) {
        ++groups.First[EntityGroupOf(name) + 1];
    }
    for (std::size_t g = 0; g < kEntityGroupCount; ++g) {
        groups.First[g + 1] = static_cast<std::uint8_t>(groups.First[g + 1] + groups.First[g]);
    }
    std::array<std::uint8_t, kEntityGroupCount> filled{};
    for (std::size_t index = 0; index < kEntityNames.size(); ++index) {
        const std::size_t g = EntityGroupOf(kEntityNames[index]);
        groups.Order[groups.First[g] + filled[g]++] = static_cast<std::uint8_t>(index);
    }
    return groups;
}();

constexpr bool TagTableIsConsistent() {
    int names = 0;
    for (std::size_t bucket = 0; bucket < kTagNameTable.size(); ++bucket) {
        const int hash = kTagNameTable[bucket].hash;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string_view keyword = kTagNameTable[bucket].keywords[i];
            if (keyword.empty()) {
                continue;
            }
            ++names;
            if (KeywordHash(keyword) != hash || hash >= kBucketCount) {
                return false;
            }
        }
    }
    return names == 198;
}
static_assert(TagTableIsConsistent(), "every tag name must sit in the bucket of its own hash");

constexpr std::array<Color, 11> kPalette{
    MakeColor(0, 128, 0),  // server script
    MakeColor(128, 0, 0),  // comments and "//" lines
    MakeColor(0, 0, 0),    // names
    MakeColor(0, 0, 255),  // known tag names
    MakeColor(0, 0, 0),    // blanks and line breaks
    MakeColor(0, 128, 0),  // strings and quoted values
    MakeColor(0, 0, 255),  // "<", ">", "="
    MakeColor(0, 0, 0),    // text
    MakeColor(255, 0, 0),  // tag names not in the table
    MakeColor(0, 0, 0),    // unquoted values
    MakeColor(0, 0, 0),    // entities
};

// "\cf", the index and a blank, for each index the palette gives: written before every token.
constexpr std::array<std::string_view, 12> kColorCodes{
    "\\cf0 ", "\\cf1 ", "\\cf2 ", "\\cf3 ", "\\cf4 ",  "\\cf5 ",
    "\\cf6 ", "\\cf7 ", "\\cf8 ", "\\cf9 ", "\\cf10 ", "\\cf11 ",
};

// The colour index of each token type, by its value.
constexpr std::array<int, 12> kTypeColors{11, 1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10};
constexpr int kOtherTypeColor = 11;

constexpr int kCommentColor = 2;
constexpr int kStringColor = 6;
constexpr int kValueColor = 10;

struct TagBucket {
    std::array<std::string_view, 3> Keywords;
};

constexpr std::array<TagBucket, kBucketCount> TagNameHandlers = [] {
    std::array<TagBucket, kBucketCount> buckets{};
    for (const TagBucketEntry& entry : kTagNameTable) {
        buckets[static_cast<std::size_t>(entry.hash)].Keywords = entry.keywords;
    }
    return buckets;
}();

// The colour codes as words, written eight bytes at a time and then advanced by their length.
struct ColorCode {
    char bytes[8];
    std::size_t length;
};

constexpr std::array<ColorCode, 12> kColorWords = [] {
    std::array<ColorCode, 12> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t k = 0; k < kColorCodes[i].size(); ++k) {
            words[i].bytes[k] = kColorCodes[i][k];
        }
        words[i].length = kColorCodes[i].size();
    }
    return words;
}();

// A line break as the editor holds it, behind its paragraph mark and colour code.
constexpr char kParagraph[16] = "\\par\\cf5 \r\n";
constexpr std::size_t kParagraphLength = 11;

// The most bytes one byte of a token becomes: "\u" with four digits, "\'" and two hex digits.
constexpr std::size_t kMostPerByte = 10;
// Room kept beyond a token's bytes: the paragraph mark, the colour code and the word copies.
constexpr std::size_t kTokenSlack = 64;

// The index of the first of EntityNames, in list order, that `rest` begins with (ASCII letters
// in either case), or -1. Out of line and free of the scanner, so that the scanner's state stays
// in registers across it.
[[gnu::noinline]] std::int32_t EntityAt(std::string_view rest) {
    if (rest.size() < 4 || rest[0] != '&') {
        return -1;
    }
    const std::size_t group =
        EntityGroup(static_cast<unsigned char>(rest[1]), static_cast<unsigned char>(rest[2]),
                    static_cast<unsigned char>(rest[3]));
    for (std::size_t k = kEntityGroups.First[group]; k < kEntityGroups.First[group + 1]; ++k) {
        const std::size_t index = kEntityGroups.Order[k];
        const std::string_view name = kEntityNames[index];
        if (rest.size() < name.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 1; i < name.size() && same; ++i) {
            same = AsciiLower(static_cast<unsigned char>(rest[i])) ==
                   AsciiLower(static_cast<unsigned char>(name[i]));
        }
        if (same) {
            return static_cast<std::int32_t>(index);
        }
    }
    return -1;
}

}  // namespace

namespace {

// What a byte starts in a state: one table lookup and one jump per token.
enum Action : std::uint8_t {
    kNullEnds,
    kBlank,
    kLineFeed,
    kReturn,
    kQuotedValue,
    kQuotedString,
    kAmpersand,
    kTagOpen,
    kEquals,
    kTagClose,
    kTagName,
    kValueWord,
    kNameWord,
    kTextRun,
    kScriptRun,
    kCommentRun,
};

constexpr std::size_t kStateRows = 8;

constexpr std::array<std::array<std::uint8_t, 256>, kStateRows> kActions = [] {
    std::array<std::array<std::uint8_t, 256>, kStateRows> actions{};
    for (std::size_t state = 0; state < kStateRows; ++state) {
        for (int byte = 0; byte < 256; ++byte) {
            const auto c = static_cast<unsigned char>(byte);
            std::uint8_t action = kNameWord;
            switch (CharHandlers[c]) {
                case kHandleNull:
                    action = kNullEnds;
                    break;
                case kHandleSpace:
                    action = kBlank;
                    break;
                case kHandleLineFeed:
                    action = kLineFeed;
                    break;
                case kHandleReturn:
                    action = kReturn;
                    break;
                case kHandleQuote:
                    action = state == THTMLRTF::hsValue ? kQuotedValue : kQuotedString;
                    break;
                case kHandleAmpersand:
                    action = kAmpersand;
                    break;
                case kHandleTagOpen:
                    action = kTagOpen;
                    break;
                case kHandleEquals:
                    action = kEquals;
                    break;
                case kHandleTagClose:
                    action = kTagClose;
                    break;
                default:
                    action = state == THTMLRTF::hsTagName ? kTagName
                             : state == THTMLRTF::hsValue ? kValueWord
                                                          : kNameWord;
                    break;
            }
            // Scripts, comments and text go on at every byte but those that end them at once.
            if (state == THTMLRTF::hsScript && !IsLineEnd(c)) {
                action = kScriptRun;
            } else if (state == THTMLRTF::hsComment && !IsLineEnd(c)) {
                action = kCommentRun;
            } else if (state == THTMLRTF::hsText && c >= ' ' && c != '<') {
                action = kTextRun;
            }
            actions[state][static_cast<std::size_t>(byte)] = action;
        }
    }
    return actions;
}();

constexpr int kBlankColor = 5;
constexpr int kSymbolColor = 7;
constexpr int kTextColor = 8;
constexpr int kNameColor = 3;
constexpr int kScriptColor = 1;

constexpr int TypeColor(THTMLRTF::TTokenType type) {
    return type < kTypeColors.size() ? kTypeColors[type] : kOtherTypeColor;
}

// Takes every token and writes none: what NextToken steps with.
struct NoWriting {
    template <class Scanner>
    bool Plain(const Scanner&, int) {
        return true;
    }
    template <class Scanner>
    bool Checked(const Scanner&, int) {
        return true;
    }
    template <class Scanner>
    bool LineFeed(const Scanner&) {
        return true;
    }
    template <class Scanner>
    bool Return(const Scanner&) {
        return true;
    }
};

// The masks of the blocks of a padded text around the scanner, filled a stretch at a time as the
// scanner reaches them, so that the memory they take does not grow with the text.
class StopWindow {
public:
    StopWindow(const char* text, std::int32_t length)
        : text_(reinterpret_cast<const unsigned char*>(text)),
          last_block_(static_cast<std::uint32_t>(length) / rtf_masks::kBlockSize) {}

    // The masks of the block that holds the byte at a position up to the end of the text.
    [[gnu::always_inline]] const BlockMasks& Of(std::int32_t position) {
        const std::uint32_t block = static_cast<std::uint32_t>(position) / rtf_masks::kBlockSize;
        if (block - first_ >= count_) [[unlikely]] {
            Fill(block);
        }
        return masks_[block - first_];
    }

private:
    static constexpr std::uint32_t kBlocks = 64;

    [[gnu::noinline]] void Fill(std::uint32_t block) {
        first_ = block;
        count_ = std::min(kBlocks, last_block_ - block + 1);
        rtf_masks::FillBlockMasks(text_ + std::size_t{block} * rtf_masks::kBlockSize, count_,
                                  masks_.data());
    }

    const unsigned char* text_;
    // The block that holds the end of the text; the padding after it makes the block readable.
    std::uint32_t last_block_;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::array<BlockMasks, kBlocks> masks_;
};

}  // namespace

template <bool kPadded>
class THTMLRTF::Scanner {
public:
    Scanner(const char* source, std::int32_t length, const Checkpoint& at)
        : Source(reinterpret_cast<const unsigned char*>(source)),
          SourceLength(length),
          Run(at.Run),
          State(at.State),
          EntityIndex(at.EntityIndex),
          TokenType(at.TokenType) {}

    // The byte at a position; past the end of the text, the NUL that ends it.
    [[gnu::always_inline]] unsigned char At(std::int32_t position) const {
        if constexpr (kPadded) {
            return Source[position];
        } else {
            return position < SourceLength ? Source[position] : 0;
        }
    }

    [[gnu::always_inline]] Checkpoint Save() const {
        return Checkpoint{Run, State, EntityIndex, TokenType};
    }

    // Takes the next token and hands it to `writing` by its kind, with its colour index; returns
    // false at the end of the text or when `writing` asks to stop.
    template <class Writing>
    [[gnu::always_inline]] bool Step(Writing& writing) {
        TokenStart = Run;
        Marks = 0;
        // An unknown state dispatches like the inside of a tag.
        const std::size_t row =
            State < kStateRows ? static_cast<std::size_t>(State) : static_cast<std::size_t>(hsTag);
        switch (kActions[row][At(Run)]) {
            case kNullEnds:
                HandleNull();
                return false;
            case kBlank:
                HandleSpace();
                return writing.Plain(*this, kBlankColor);
            case kLineFeed:
                HandleLineFeed();
                return writing.LineFeed(*this);
            case kReturn:
                HandleReturn();
                return writing.Return(*this);
            case kQuotedValue:
            case kQuotedString:
                HandleQuote();
                return writing.Checked(*this, kStringColor);
            case kAmpersand:
                // With no entity the token is empty and keeps the type of the one before.
                HandleAmpersand();
                return writing.Plain(*this, TypeColor(TokenType));
            case kTagOpen:
                HandleTagOpen();
                return writing.Plain(*this, TypeColor(TokenType));
            case kEquals:
                HandleEquals();
                return writing.Plain(*this, kSymbolColor);
            case kTagClose:
                HandleTagClose();
                return writing.Plain(*this, kSymbolColor);
            case kTagName:
                HandleTagName();
                return writing.Plain(
                    *this, TokenType == ttName ? SlashColor(kNameColor) : TypeColor(TokenType));
            case kValueWord:
                HandleValueWord();
                return writing.Checked(*this, SlashColor(kValueColor));
            case kNameWord:
                HandleNameWord();
                return writing.Checked(*this, SlashColor(kNameColor));
            case kTextRun:
                ScanText();
                return writing.Checked(*this, LeadColor(kTextColor));
            case kScriptRun:
                ScanToCloser(ttScript, "%>");
                return writing.Checked(*this, LeadColor(kScriptColor));
            case kCommentRun:
                ScanToCloser(ttComment, "-->");
                return writing.Checked(*this, kCommentColor);
        }
        // The table holds no other action: no bounds check before the jump.
        __builtin_unreachable();
    }

    [[gnu::always_inline]] void NextToken() {
        NoWriting none;
        Step(none);
    }

    // Finds the first of EntityNames, in list order, that the text at Run spells (ASCII letters
    // in either case) and remembers its index.
    [[gnu::always_inline]] bool EntityAtRun() {
        const std::int32_t index =
            EntityAt(std::string_view(reinterpret_cast<const char*>(Source) + Run,
                                      static_cast<std::size_t>(SourceLength - Run)));
        if (index < 0) {
            return false;
        }
        EntityIndex = index;
        return true;
    }

    const unsigned char* Source;
    std::int32_t SourceLength;
    std::int32_t Run;
    TState State;
    std::int32_t EntityIndex;
    TTokenType TokenType;
    std::int32_t TokenStart = 0;
    // The classes of the token's bytes that may need escaping, or'ed together.
    std::uint8_t Marks = 0;
    // The masks the padded scanner stops by.
    StopWindow* Stops = nullptr;

private:
    // A token that starts with "//" shows in the comment colour.
    [[gnu::always_inline]] int SlashColor(int color) const {
        return Run - TokenStart >= 2 && At(TokenStart) == '/' && At(TokenStart + 1) == '/'
                   ? kCommentColor
                   : color;
    }
    // The same after leading blanks, for the tokens that may begin with blanks.
    [[gnu::always_inline]] int LeadColor(int color) const {
        if (Run == TokenStart || At(TokenStart) > ' ') {
            return SlashColor(color);
        }
        return DisplayColor(color,
                            std::string_view(reinterpret_cast<const char*>(Source) + TokenStart,
                                             static_cast<std::size_t>(Run - TokenStart)));
    }

    // Advances Run while the byte there stops nothing of `ends`, noting the marks of the bytes
    // passed. Every class of ends holds NUL, so the loop stops at the end of the text.
    template <std::uint8_t kEnds>
    [[gnu::always_inline]] void Skip() {
        if constexpr (kPadded) {
            SkipByMasks<rtf_masks::MaskOf(kEnds), true>();
            return;
        }
        for (;;) {
            const std::uint8_t k = kByteClass[At(Run)];
            if (k & kEnds) {
                return;
            }
            Marks |= k;
            ++Run;
        }
    }

    // Skip over the padded text: advances Run to the first byte that mask kMask holds, noting in
    // Marks the signs of the bytes passed when kMarks.
    template <std::size_t kMask, bool kMarks>
    [[gnu::always_inline]] void SkipByMasks() {
        constexpr auto kBlock = static_cast<std::int32_t>(rtf_masks::kBlockSize);
        for (;;) {
            const BlockMasks& masks = Stops->Of(Run);
            const auto shift = static_cast<unsigned>(Run) % rtf_masks::kBlockSize;
            const std::uint64_t stops = masks.Bits[kMask] >> shift;
            if constexpr (kMarks) {
                constexpr std::size_t kSigns = rtf_masks::MaskOf(kRtfSign);
                constexpr std::size_t kHigh = rtf_masks::MaskOf(kHighByte);
                const std::uint64_t passed = stops != 0
                                                 ? (std::uint64_t{1} << std::countr_zero(stops)) - 1
                                                 : ~std::uint64_t{0};
                Marks |= (masks.Bits[kSigns] >> shift) & passed ? kRtfSign : 0;
                Marks |= (masks.Bits[kHigh] >> shift) & passed ? kHighByte : 0;
            }
            if (stops != 0) {
                Run += std::countr_zero(stops);
                return;
            }
            Run += kBlock - static_cast<std::int32_t>(shift);
        }
    }

    // Takes the byte at Run into the token.
    [[gnu::always_inline]] void Take() {
        Marks |= kByteClass[At(Run)];
        ++Run;
    }

    [[gnu::always_inline]] void HandleNull() { TokenType = ttEnd; }

    [[gnu::always_inline]] void HandleLineFeed() {
        TokenType = ttBlank;
        ++Run;
    }

    [[gnu::always_inline]] void HandleReturn() {
        TokenType = ttBlank;
        ++Run;
        if (At(Run) == '\n') {
            ++Run;
        }
    }

    [[gnu::always_inline]] void HandleSpace() {
        ++Run;
        TokenType = ttBlank;
        if constexpr (kPadded) {
            SkipByMasks<rtf_masks::kBlankStops, false>();
            return;
        }
        while (kByteClass[At(Run)] & kGoesOnBlank) {
            ++Run;
        }
    }

    [[gnu::always_inline]] void HandleQuote() {
        if (State == hsValue) {
            State = hsTag;
            TokenType = ttValue;
        } else {
            TokenType = ttString;
        }
        ++Run;
        Skip<kEndsString>();
        if (At(Run) == '"') {
            ++Run;
        }
    }

    [[gnu::always_inline]] void HandleAmpersand() {
        if (EntityIndex >= 0 && EntityIndex < static_cast<std::int32_t>(kEntityNames.size())) {
            TokenType = ttEntity;
            Run += static_cast<std::int32_t>(
                kEntityNames[static_cast<std::size_t>(EntityIndex)].size());
        }
        EntityIndex = -1;
        State = hsText;
    }

    [[gnu::always_inline]] void HandleTagOpen() {
        ++Run;
        if (At(Run) == '!' && At(Run + 1) == '-' && At(Run + 2) == '-') {
            State = hsComment;
            TokenType = ttComment;
            Run += 3;
        } else if (At(Run) == '%') {
            State = hsScript;
            TokenType = ttScript;
            ++Run;
        } else {
            State = hsTagName;
            TokenType = ttSymbol;
        }
    }

    [[gnu::always_inline]] void HandleEquals() {
        State = hsValue;
        TokenType = ttSymbol;
        ++Run;
    }

    [[gnu::always_inline]] void HandleTagClose() {
        State = hsText;
        TokenType = ttSymbol;
        ++Run;
    }

    // The three cases of HandleWord, by state: a tag name after "<", a value after "=", a name
    // anywhere else.
    [[gnu::always_inline]] void HandleTagName() {
        State = hsTag;
        TokenType = ClassifyTagName(Run);
        Run += WordLength;
    }

    [[gnu::always_inline]] void HandleValueWord() {
        State = hsTag;
        TokenType = ttValue;
        Take();
        Skip<kEndsValue>();
    }

    [[gnu::always_inline]] void HandleNameWord() {
        TokenType = ttName;
        Take();
        Skip<kEndsName>();
    }

    // A script or comment token, from a byte that is no line end, up to its closer or the end of
    // the line. The closer ends in ">": the signs before it are looked for behind the ">" found,
    // and may be those of the opening itself.
    [[gnu::always_inline]] void ScanToCloser(TTokenType type, std::string_view closer) {
        TokenType = type;
        const auto behind = static_cast<std::int32_t>(closer.size() - 1);
        for (;;) {
            const unsigned char c = At(Run);
            if (c == '>') {
                if (Run >= behind &&
                    std::string_view(reinterpret_cast<const char*>(Source) + Run - behind,
                                     closer.size() - 1) == closer.substr(0, closer.size() - 1)) {
                    State = hsText;
                    ++Run;
                    return;
                }
                ++Run;
            } else if (IsLineEnd(c)) {
                return;
            } else {
                Skip<kEndsBlock>();
            }
        }
    }

    // Text from a byte of 32 or more other than "<": up to a control byte or "<", or up to an
    // entity, which the next token takes.
    [[gnu::always_inline]] void ScanText() {
        TokenType = ttText;
        for (;;) {
            Skip<kEndsText>();
            if (At(Run) != '&') {
                return;
            }
            if (EntityAtRun()) {
                State = hsEntity;
                return;
            }
            ++Run;
        }
    }

    [[gnu::always_inline]] TTokenType ClassifyTagName(std::int32_t p) {
        WordStart = p;
        const std::int64_t hash = WordHash(p);
        if (hash >= kBucketCount) {
            return ttName;
        }
        for (std::string_view keyword : TagNameHandlers[static_cast<std::size_t>(hash)].Keywords) {
            if (!keyword.empty() && WordEquals(keyword)) {
                return ttKnownTag;
            }
        }
        return ttUnknownTag;
    }

    [[gnu::always_inline]] std::int64_t WordHash(std::int32_t p) {
        std::int32_t q = p;
        std::int64_t sum = 0;
        while (IsWordLetter(At(q))) {
            sum += LetterWeight[At(q)];
            ++q;
        }
        while (IsDigit(At(q))) {
            sum += At(q) - '0';
            ++q;
        }
        WordLength = q - p;
        return sum;
    }

    [[gnu::always_inline]] bool WordEquals(std::string_view keyword) {
        if (static_cast<std::int32_t>(keyword.size()) != WordLength) {
            return false;
        }
        CompareCursor = WordStart;
        for (char c : keyword) {
            if (LetterWeight[At(CompareCursor)] != LetterWeight[static_cast<unsigned char>(c)]) {
                return false;
            }
            ++CompareCursor;
        }
        return true;
    }

    std::int32_t CompareCursor = 0;
    std::int32_t WordLength = 0;
    std::int32_t WordStart = 0;
};

THTMLRTF::THTMLRTF() {
    BuildColorTable(kPalette, 10);
}

std::span<const Color> THTMLRTF::Palette() {
    return kPalette;
}

namespace {

// Appends the token's bytes with the RTF signs escaped, and in the portable form every byte
// above 127 as its Unicode character followed by the byte in the declared code page (every
// character of the code page lies below U+8000, where \u counts unsigned).
char* WriteEscaped(const unsigned char* text, std::size_t length, bool portable, char* out) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (IsRtfSpecial(c)) {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (portable && c >= 0x80) {
            *out++ = '\\';
            *out++ = 'u';
            char digits[8];
            int n = 0;
            for (unsigned code = cp1251::ToUnicode(c); code != 0 || n == 0; code /= 10) {
                digits[n++] = static_cast<char>('0' + code % 10);
            }
            while (n > 0) {
                *out++ = digits[--n];
            }
            *out++ = '\\';
            *out++ = '\'';
            *out++ = kDigits[c >> 4];
            *out++ = kDigits[c & 15];
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// Writes each token behind its colour code straight into the output, while the tokens end at or
// before a limit and the output stays under a budget (the token that reaches it is written).
template <bool kPadded, THTMLRTF::Writing kWriting>
class THTMLRTF::Writer {
public:
    // Writes after out's bytes, or with `used`, after the first *used of them into room that is
    // kept: the bytes after *used are not cleared.
    Writer(std::string& out, std::size_t* used, std::int32_t limit, std::size_t budget,
           const Checkpoint& settled)
        : out_(out),
          used_(used),
          limit_(limit),
          stop_at_(budget > std::numeric_limits<std::size_t>::max() - out.size()
                       ? std::numeric_limits<std::size_t>::max()
                       : out.size() + budget),
          settled_(settled) {
        const std::size_t start = used != nullptr ? *used : out.size();
        const std::size_t room =
            std::min(budget, 3 * static_cast<std::size_t>(std::max(0, limit - settled.Run))) +
            kTokenSlack;
        if (out.size() < start + room) {
            out.resize(start + room);
        }
        base_ = out.data();
        o_ = base_ + start;
        end_ = out.data() + out.size();
    }

    [[gnu::always_inline]] bool Plain(const Scanner<kPadded>& s, int color) {
        if (!Begin(s)) {
            return false;
        }
        Code(color);
        Copy(s);
        return Settle(s);
    }

    [[gnu::always_inline]] bool Checked(const Scanner<kPadded>& s, int color) {
        if (!Begin(s)) {
            return false;
        }
        Code(color);
        if (s.Marks & kEscaped) {
            o_ = WriteEscaped(s.Source + s.TokenStart, Length(s), kWriting == Writing::kPortable,
                              o_);
        } else {
            Copy(s);
        }
        return Settle(s);
    }

    [[gnu::always_inline]] bool LineFeed(const Scanner<kPadded>& s) {
        if constexpr (kEditorBreaks) {
            return Return(s);
        } else {
            return Plain(s, kBlankColor);
        }
    }

    [[gnu::always_inline]] bool Return(const Scanner<kPadded>& s) {
        if (!Begin(s)) {
            return false;
        }
        if constexpr (kEditorBreaks) {
            std::memcpy(o_, kParagraph, sizeof kParagraph);
            o_ += kParagraphLength;
        } else {
            std::memcpy(o_, "\\par", 4);
            o_ += 4;
            Code(kBlankColor);
            Copy(s);
        }
        return Settle(s);
    }

    // Cuts the output to what was written; returns the checkpoint after the last token written.
    Checkpoint Finish() {
        const auto written = static_cast<std::size_t>(o_ - base_);
        if (used_ != nullptr) {
            *used_ = written;
        } else {
            out_.resize(written);
        }
        return settled_;
    }

private:
    static constexpr bool kEditorBreaks = kWriting != Writing::kAsItIs;
    static constexpr std::uint8_t kEscaped =
        kWriting == Writing::kPortable ? kRtfSign | kHighByte : kRtfSign;

    static std::size_t Length(const Scanner<kPadded>& s) {
        return static_cast<std::size_t>(s.Run - s.TokenStart);
    }

    // Whether the token is settled, with room made for it.
    [[gnu::always_inline]] bool Begin(const Scanner<kPadded>& s) {
        if (s.Run > limit_) {
            return false;
        }
        const std::size_t need = kTokenSlack + kMostPerByte * Length(s);
        if (static_cast<std::size_t>(end_ - o_) < need) {
            const auto used = static_cast<std::size_t>(o_ - base_);
            out_.resize(std::max(2 * out_.size(), used + need));
            base_ = out_.data();
            o_ = base_ + used;
            end_ = base_ + out_.size();
        }
        return true;
    }

    [[gnu::always_inline]] void Code(int color) {
        const ColorCode& code = kColorWords[static_cast<std::size_t>(color)];
        std::memcpy(o_, code.bytes, sizeof code.bytes);
        o_ += code.length;
    }

    [[gnu::always_inline]] void Copy(const Scanner<kPadded>& s) {
        const std::size_t length = Length(s);
        const unsigned char* text = s.Source + s.TokenStart;
        if (kPadded && length <= 16) {
            // The text is followed by padding and the output by room: one word copy.
            std::memcpy(o_, text, 16);
        } else {
            std::memcpy(o_, text, length);
        }
        o_ += length;
    }

    [[gnu::always_inline]] bool Settle(const Scanner<kPadded>& s) {
        settled_ = s.Save();
        // The padded text is written whole up to its limit (WriteTokensUpTo has no budget): one
        // register and one test less per token.
        if constexpr (kPadded) {
            return true;
        }
        return static_cast<std::size_t>(o_ - base_) < stop_at_;
    }

    std::string& out_;
    std::size_t* used_;

    std::int32_t limit_;
    // The output's size at which the writing stops after the token that reaches it.
    std::size_t stop_at_;
    Checkpoint settled_;
    char*
        base_;  // the output's bytes, kept here: the bytes written through o_ may alias the string
    char* o_;
    char* end_;
};

template <bool kPadded, THTMLRTF::Writing kWriting>
THTMLRTF::Checkpoint THTMLRTF::WriteTokens(Scanner<kPadded>& state, std::int32_t limit,
                                           std::size_t budget, const Checkpoint& settled,
                                           std::string& out, std::size_t* used) {
    // Local copies, whose addresses never escape: the bytes written through the output cannot
    // alias them, so they live in registers.
    Scanner<kPadded> scanner = state;
    // Here rather than with the caller, so that the scanner reaches the masks from the stack
    // pointer instead of keeping a register for them. A text without padding has none.
    struct NoStops {
        NoStops(const char*, std::int32_t) {}
    };
    std::conditional_t<kPadded, StopWindow, NoStops> stops(
        reinterpret_cast<const char*>(scanner.Source), scanner.SourceLength);
    if constexpr (kPadded) {
        scanner.Stops = &stops;
    }
    Writer<kPadded, kWriting> writer(out, used, limit, budget, settled);
    while (scanner.Step(writer)) {
    }
    state = scanner;
    return writer.Finish();
}

void THTMLRTF::WriteBody(RtfSink& sink) {
    // The body goes to the sink in pieces of about this size: the tokens are a few bytes each,
    // and one call of the sink per token would cost more than the tokens themselves.
    constexpr std::size_t kBodyPiece = 1 << 15;
    if (AtEnd()) {
        sink.Write({});
        return;
    }
    // The current token was taken before the writing began: it is written as FormatToken
    // writes it, the rest by the fast writer.
    std::string piece;
    std::string escaped;
    const std::string_view text = EscapeToken(TokenText(), escaped);
    if (IsParagraphBreak(text)) {
        piece += "\\par";
    }
    piece += kColorCodes[static_cast<std::size_t>(DisplayColor(TokenColor(), text))];
    piece += text;
    Scanner<false> scanner(Source, SourceLength, SaveCheckpoint());
    do {
        WriteTokens<false, Writing::kAsItIs>(scanner, SourceLength, kBodyPiece, SaveCheckpoint(),
                                             piece, nullptr);
        sink.Write(piece);
        piece.clear();
    } while (scanner.TokenType != ttEnd);
    TokenStart = Run = scanner.Run;
    State = scanner.State;
    EntityIndex = scanner.EntityIndex;
    TokenType = ttEnd;
}

THTMLRTF::Checkpoint THTMLRTF::WriteTokensUpTo(std::string_view text, const Checkpoint& from,
                                               std::int32_t limit, Writing writing,
                                               std::string& out) {
    return WritePadded(text, from, limit, writing, out, nullptr);
}

THTMLRTF::Checkpoint THTMLRTF::WriteTokensInto(std::string_view text, const Checkpoint& from,
                                               std::int32_t limit, Writing writing,
                                               std::string& room, std::size_t& used) {
    return WritePadded(text, from, limit, writing, room, &used);
}

THTMLRTF::Checkpoint THTMLRTF::WritePadded(std::string_view text, const Checkpoint& from,
                                           std::int32_t limit, Writing writing, std::string& out,
                                           std::size_t* used) {
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("the text is too long to colour: 2 GiB or more");
    }
    const auto length = static_cast<std::int32_t>(text.size());
    if (from.Run < 0 || from.Run > length) {
        throw std::invalid_argument("the checkpoint lies beyond the end of the text");
    }
    // Resumed as Resume does it: the entity is looked up again.
    Scanner<true> scanner(text.data(), length, from);
    scanner.EntityIndex = -1;
    if (from.EntityIndex >= 0) {
        scanner.EntityAtRun();
    }
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
    switch (writing) {
        case Writing::kAsItIs:
            return WriteTokens<true, Writing::kAsItIs>(scanner, limit, kAll, from, out, used);
        case Writing::kEditorText:
            return WriteTokens<true, Writing::kEditorText>(scanner, limit, kAll, from, out, used);
        case Writing::kPortable:
            break;
    }
    return WriteTokens<true, Writing::kPortable>(scanner, limit, kAll, from, out, used);
}

void THTMLRTF::ResetColors() {
    BuildColorTable(kPalette, 10);
}

void THTMLRTF::AttachSource(std::string_view text) {
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("the text is too long to colour: 2 GiB or more");
    }
    Source = text.data();
    SourceLength = static_cast<std::int32_t>(text.size());
}

void THTMLRTF::SetSource(std::string_view text, int) {
    AttachSource(text);
    Run = 0;
    NextToken();
}

void THTMLRTF::Resume(std::string_view text, const Checkpoint& checkpoint) {
    AttachSource(text);
    if (checkpoint.Run < 0 || checkpoint.Run > SourceLength) {
        throw std::invalid_argument("the checkpoint lies beyond the end of the text");
    }
    Run = checkpoint.Run;
    State = checkpoint.State;
    TokenType = checkpoint.TokenType;
    // The entity is looked up again: the text may have changed under it since, and its length
    // must not carry Run past what is there now.
    EntityIndex = -1;
    if (checkpoint.EntityIndex >= 0) {
        Scanner<false> scanner(Source, SourceLength, SaveCheckpoint());
        scanner.EntityAtRun();
        EntityIndex = scanner.EntityIndex;
    }
    NextToken();
}

THTMLRTF::Checkpoint THTMLRTF::SaveCheckpoint() const {
    return Checkpoint{Run, State, EntityIndex, TokenType};
}

void THTMLRTF::NextToken() {
    Scanner<false> scanner(Source, SourceLength, SaveCheckpoint());
    scanner.NextToken();
    Run = scanner.Run;
    State = scanner.State;
    EntityIndex = scanner.EntityIndex;
    TokenType = scanner.TokenType;
    TokenStart = scanner.TokenStart;
}

bool THTMLRTF::AtEnd() const {
    return TokenType == ttEnd;
}

std::string_view THTMLRTF::TokenText() const {
    return std::string_view(Source + TokenStart, static_cast<std::size_t>(Run - TokenStart));
}

int THTMLRTF::TokenColor() const {
    return TokenType < kTypeColors.size() ? kTypeColors[TokenType] : kOtherTypeColor;
}

THTMLRTF::Token THTMLRTF::CurrentToken() const {
    return Token{TokenStart, Run - TokenStart, TokenType, DisplayColor(TokenColor(), TokenText())};
}

namespace {

// The escaped copy of a token that holds an RTF special sign; out of line, since few do.
[[gnu::noinline]] std::string_view Escaped(std::string_view text, std::string& escaped) {
    escaped.clear();
    for (char c : text) {
        if (IsRtfSpecial(static_cast<unsigned char>(c))) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string_view THTMLRTF::EscapeToken(std::string_view text, std::string& escaped) {
    for (const char c : text) {
        if (IsRtfSpecial(static_cast<unsigned char>(c))) {
            return Escaped(text, escaped);
        }
    }
    return text;
}

int THTMLRTF::DisplayColor(int color_index, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    if (text.size() - first >= 2 && text[first] == '/' && text[first + 1] == '/') {
        return kCommentColor;
    }
    if (color_index == kValueColor && text.starts_with('"')) {
        return kStringColor;
    }
    return color_index;
}

void THTMLRTF::FormatToken(int color_index, std::string_view text, RtfBuffer& out) {
    const int index = DisplayColor(color_index, text);
    if (index >= 0 && index < static_cast<int>(kColorCodes.size())) {
        out.Append(kColorCodes[static_cast<std::size_t>(index)]);
        out.Append(text);
    } else {
        TRTFSyntax::FormatToken(index, text, out);
    }
}
