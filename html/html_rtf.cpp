#include "html/html_rtf.h"

#include <limits>
#include <stdexcept>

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

constexpr bool IsLineEnd(unsigned char c) {
    return c == 0 || c == '\n' || c == '\r';
}

// The bytes a blank token goes on over: every control byte and the space, but not NUL, TAB, LF
// or CR, so that a TAB only ever starts a blank token.
constexpr bool ContinuesBlank(unsigned char c) {
    return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 32);
}

constexpr bool IsRtfSpecial(char c) {
    return c == '\\' || c == '{' || c == '}';
}

constexpr std::array<bool, 256> kRtfSpecial = [] {
    std::array<bool, 256> special{};
    special['\\'] = special['{'] = special['}'] = true;
    return special;
}();

// Runs over every byte of the document, and most tokens need no escaping.
bool HasRtfSpecial(std::string_view text) {
    bool found = false;
    for (char c : text) {
        found |= kRtfSpecial[static_cast<unsigned char>(c)];
    }
    return found;
}

// The bytes at which the text scanner stops to look: control bytes and "<" end a text token, and
// "&" may start an entity.
constexpr std::array<bool, 256> kTextStop = [] {
    std::array<bool, 256> stop{};
    for (int byte = 0; byte < ' '; ++byte) {
        stop[byte] = true;
    }
    stop['<'] = stop['&'] = true;
    return stop;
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

}  // namespace

constexpr std::array<THTMLRTF::CharHandler, 256> THTMLRTF::CharHandlers = [] {
    std::array<CharHandler, 256> handlers{};
    handlers.fill(&THTMLRTF::HandleWord);
    for (int byte = 1; byte <= 32; ++byte) {
        handlers[byte] = &THTMLRTF::HandleSpace;
    }
    handlers[0] = &THTMLRTF::HandleNull;
    handlers['\n'] = &THTMLRTF::HandleLineFeed;
    handlers['\r'] = &THTMLRTF::HandleReturn;
    handlers['"'] = &THTMLRTF::HandleQuote;
    handlers['&'] = &THTMLRTF::HandleAmpersand;
    handlers['<'] = &THTMLRTF::HandleTagOpen;
    handlers['='] = &THTMLRTF::HandleEquals;
    handlers['>'] = &THTMLRTF::HandleTagClose;
    return handlers;
}();

constexpr std::array<THTMLRTF::TagBucket, 244> THTMLRTF::TagNameHandlers = [] {
    std::array<TagBucket, 244> buckets{};
    for (const TagBucketEntry& entry : kTagNameTable) {
        buckets[static_cast<std::size_t>(entry.hash)].Keywords = entry.keywords;
    }
    return buckets;
}();

THTMLRTF::THTMLRTF() {
    BuildColorTable(kPalette, 10);
}

std::span<const Color> THTMLRTF::Palette() {
    return kPalette;
}

void THTMLRTF::WriteBody(RtfSink& sink) {
    WriteBodyOf(*this, sink);
}

THTMLRTF::Checkpoint THTMLRTF::WriteTokensUpTo(std::int32_t limit, RtfBuffer& body,
                                               TokenRecode recode, const Checkpoint& from) {
    Checkpoint settled = from;
    std::string escaped;
    std::string recoded;
    while (!AtEnd() && Run <= limit) {
        const int color_index = TokenColor();
        std::string_view text = EscapeToken(TokenText(), escaped);
        if (recode != nullptr) {
            text = recode(text, recoded);
        }
        if (IsParagraphBreak(text)) {
            body.Append("\\par");
        }
        FormatToken(color_index, text, body);
        settled = SaveCheckpoint();
        NextToken();
    }
    return settled;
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
        EntityAtRun();
    }
    NextToken();
}

THTMLRTF::Checkpoint THTMLRTF::SaveCheckpoint() const {
    return Checkpoint{Run, State, EntityIndex, TokenType};
}

void THTMLRTF::NextToken() {
    TokenStart = Run;
    switch (State) {
        case hsScript:
            ScanScript();
            break;
        case hsComment:
            ScanComment();
            break;
        case hsText:
            ScanText();
            break;
        default:
            Dispatch();
            break;
    }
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
        if (IsRtfSpecial(c)) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string_view THTMLRTF::EscapeToken(std::string_view text, std::string& escaped) {
    return HasRtfSpecial(text) ? Escaped(text, escaped) : text;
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

void THTMLRTF::HandleNull() {
    TokenType = ttEnd;
}

void THTMLRTF::HandleLineFeed() {
    TokenType = ttBlank;
    ++Run;
}

void THTMLRTF::HandleReturn() {
    TokenType = ttBlank;
    ++Run;
    if (At(Run) == '\n') {
        ++Run;
    }
}

void THTMLRTF::HandleSpace() {
    ++Run;
    TokenType = ttBlank;
    while (ContinuesBlank(At(Run))) {
        ++Run;
    }
}

void THTMLRTF::HandleQuote() {
    if (State == hsValue) {
        State = hsTag;
        TokenType = ttValue;
    } else {
        TokenType = ttString;
    }
    ++Run;
    while (!IsLineEnd(At(Run)) && At(Run) != '"') {
        ++Run;
    }
    if (At(Run) == '"') {
        ++Run;
    }
}

void THTMLRTF::HandleAmpersand() {
    if (EntityIndex >= 0 && EntityIndex < static_cast<std::int32_t>(kEntityNames.size())) {
        TokenType = ttEntity;
        Run +=
            static_cast<std::int32_t>(kEntityNames[static_cast<std::size_t>(EntityIndex)].size());
    }
    EntityIndex = -1;
    State = hsText;
}

void THTMLRTF::HandleTagOpen() {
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

void THTMLRTF::HandleEquals() {
    State = hsValue;
    TokenType = ttSymbol;
    ++Run;
}

void THTMLRTF::HandleTagClose() {
    State = hsText;
    TokenType = ttSymbol;
    ++Run;
}

void THTMLRTF::HandleWord() {
    switch (State) {
        case hsTagName:
            State = hsTag;
            TokenType = ClassifyTagName(Source + Run);
            Run += WordLength;
            break;
        case hsValue:
            State = hsTag;
            TokenType = ttValue;
            ++Run;
            while (At(Run) > ' ' && At(Run) != '>') {
                ++Run;
            }
            break;
        default:
            TokenType = ttName;
            ++Run;
            while (At(Run) > ' ' && At(Run) != '"' && At(Run) != '=' && At(Run) != '>') {
                ++Run;
            }
            break;
    }
}

void THTMLRTF::ScanScript() {
    ScanToCloser(ttScript, "%>");
}

void THTMLRTF::ScanComment() {
    ScanToCloser(ttComment, "-->");
}

void THTMLRTF::ScanToCloser(TTokenType type, std::string_view closer) {
    TokenType = type;
    if (IsLineEnd(At(Run))) {
        Dispatch();
        return;
    }
    // The closer ends in ">": the signs before it are looked for behind the ">" found.
    const auto behind = static_cast<std::int32_t>(closer.size() - 1);
    for (;;) {
        if (At(Run) == '>' && Run >= behind &&
            std::string_view(Source + Run - behind, closer.size() - 1) ==
                closer.substr(0, closer.size() - 1)) {
            State = hsText;
            ++Run;
            return;
        }
        ++Run;
        if (IsLineEnd(At(Run))) {
            return;
        }
    }
}

void THTMLRTF::ScanText() {
    const unsigned char first = At(Run);
    if (first < ' ' || first == '<') {
        Dispatch();
        return;
    }
    TokenType = ttText;
    const char* const end = Source + SourceLength;
    const char* p = Source + Run;
    for (;;) {
        while (p < end && !kTextStop[static_cast<unsigned char>(*p)]) {
            ++p;
        }
        if (p == end || *p != '&') {
            break;
        }
        Run = static_cast<std::int32_t>(p - Source);
        if (EntityAtRun()) {
            State = hsEntity;
            return;
        }
        ++p;
    }
    Run = static_cast<std::int32_t>(p - Source);
}

// Finds the first of EntityNames, in list order, that the text at Run spells (ASCII letters in
// either case) and remembers its index.
bool THTMLRTF::EntityAtRun() {
    const std::string_view rest(Source + Run, static_cast<std::size_t>(SourceLength - Run));
    if (rest.size() < 4 || rest[0] != '&') {
        return false;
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
            EntityIndex = static_cast<std::int32_t>(index);
            return true;
        }
    }
    return false;
}

THTMLRTF::TTokenType THTMLRTF::ClassifyTagName(const char* p) {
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

std::int64_t THTMLRTF::WordHash(const char* p) {
    const char* const end = Source + SourceLength;
    const char* q = p;
    std::int64_t sum = 0;
    while (q < end && IsWordLetter(static_cast<unsigned char>(*q))) {
        sum += LetterWeight[static_cast<unsigned char>(*q)];
        ++q;
    }
    while (q < end && IsDigit(static_cast<unsigned char>(*q))) {
        sum += *q - '0';
        ++q;
    }
    WordLength = static_cast<std::int32_t>(q - p);
    return sum;
}

bool THTMLRTF::WordEquals(std::string_view keyword) {
    if (static_cast<std::int32_t>(keyword.size()) != WordLength) {
        return false;
    }
    CompareCursor = WordStart;
    for (char c : keyword) {
        if (LetterWeight[static_cast<unsigned char>(*CompareCursor)] !=
            LetterWeight[static_cast<unsigned char>(c)]) {
            return false;
        }
        ++CompareCursor;
    }
    return true;
}
