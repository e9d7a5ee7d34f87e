/*
 * Parses an RTF document in one forward pass into Windows-1251 text, runs of equal formatting, and
 * font and colour lists. Each step takes a brace, a control sequence or a plain byte; braces save
 * and restore the group state, control words change it, and characters go wherever that state's
 * destination sends them. Format changes only raise a flag, and the next text appended opens the
 * run. Colour indexes become colours after the pass, once the whole table has been collected.
 */
#include "html/rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "transform/cp1251.h"

namespace rtf {
namespace {

// Deeper than any writer nests; beyond it the input is garbage, and the group stack would grow
// with it.
constexpr std::size_t kMaxGroupDepth = 1000;
// The longest control word RTF allows.
constexpr std::size_t kMaxControlWord = 32;
// Counted in half-points, as \fs does, so 24 is 12 points.
constexpr int kDefaultFontSize = 24;

// Where the characters of the current group go: into the text, into a font name, into the colour
// table, or nowhere.
enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

struct CharFormat {
    int color = 0;
    int font = 0;
    int font_size = kDefaultFontSize;
    bool operator==(const CharFormat&) const = default;
};

// What "{" saves and "}" brings back. The destination is part of it, so a skipped group stops
// being skipped at its own closing brace, and groups nested in it inherit the skipping.
struct GroupState {
    CharFormat format;
    Destination target = Destination::Text;
    int unicode_skip = 1;
};

enum class Kind : std::uint8_t {
    Bin,
    FontTable,
    ColorTable,
    Skipped,  // a group whose content is never text
    Paragraph,
    Color,
    Font,
    FontSize,
    Plain,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Red,
    Green,
    Blue,
    Character,  // a character by name, given as its Windows-1251 byte
};

// The byte is read only for Kind::Character; the other kinds leave it zero.
struct KnownWord {
    std::string_view word;
    Kind kind;
    char byte = 0;
};

// The control words the reader acts on, sorted for a binary search; every other word is ignored.
constexpr std::array<KnownWord, 45> kKnownWords{{
    {"bin", Kind::Bin},
    {"blue", Kind::Blue},
    {"bullet", Kind::Character, '\x95'},
    {"cf", Kind::Color},
    {"colorschememapping", Kind::Skipped},
    {"colortbl", Kind::ColorTable},
    {"datastore", Kind::Skipped},
    {"deff", Kind::DefaultFont},
    {"emdash", Kind::Character, '\x97'},
    {"endash", Kind::Character, '\x96'},
    {"f", Kind::Font},
    {"fldinst", Kind::Skipped},
    {"fonttbl", Kind::FontTable},
    {"footer", Kind::Skipped},
    {"footerf", Kind::Skipped},
    {"footerl", Kind::Skipped},
    {"footerr", Kind::Skipped},
    {"footnote", Kind::Skipped},
    {"fs", Kind::FontSize},
    {"green", Kind::Green},
    {"header", Kind::Skipped},
    {"headerf", Kind::Skipped},
    {"headerl", Kind::Skipped},
    {"headerr", Kind::Skipped},
    {"info", Kind::Skipped},
    {"latentstyles", Kind::Skipped},
    {"ldblquote", Kind::Character, '\x93'},
    {"line", Kind::Paragraph},
    {"listoverridetable", Kind::Skipped},
    {"listtable", Kind::Skipped},
    {"lquote", Kind::Character, '\x91'},
    {"par", Kind::Paragraph},
    {"pict", Kind::Skipped},
    {"plain", Kind::Plain},
    {"rdblquote", Kind::Character, '\x94'},
    {"red", Kind::Red},
    {"revtbl", Kind::Skipped},
    {"rquote", Kind::Character, '\x92'},
    {"rsidtbl", Kind::Skipped},
    {"stylesheet", Kind::Skipped},
    {"tab", Kind::Character, '\t'},
    {"themedata", Kind::Skipped},
    {"u", Kind::Unicode},
    {"uc", Kind::UnicodeSkip},
    {"xmlnstbl", Kind::Skipped},
}};
// The binary search in FindWord relies on this order; a word inserted out of place fails to
// compile here.
static_assert(std::ranges::is_sorted(kKnownWords, {}, &KnownWord::word));

// Returns an entry of the static table, or null for a word the reader does not act on. The match
// is case-sensitive, so "PAR" is not "par".
const KnownWord* FindWord(std::string_view word) {
    // The colouring RTF has one \cf per token and one \par per line: those two come first.
    static constexpr const KnownWord* kColor = &kKnownWords[3];
    // These indexes are fixed by hand: a word added to the table ahead of "cf" or "par" shifts
    // them, and the assertion below then stops the build until they are corrected.
    static constexpr const KnownWord* kPar = &kKnownWords[31];
    static_assert(kColor->word == "cf" && kPar->word == "par");
    if (word == kColor->word) {
        return kColor;
    }
    if (word == kPar->word) {
        return kPar;
    }
    const auto* found = std::ranges::lower_bound(kKnownWords, word, {}, &KnownWord::word);
    return found != kKnownWords.end() && found->word == word ? found : nullptr;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// No value for a byte that is not a hex digit, which keeps a failure apart from the digit 0.
std::optional<int> HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// Good for one document: Read moves the result out. It holds only a view, so the input must
// outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    Document Read() {
        std::size_t start = 0;
        while (start < in_.size() && (in_[start] == ' ' || in_[start] == '\t' ||
                                      in_[start] == '\r' || in_[start] == '\n')) {
            ++start;
        }
        if (!in_.substr(start).starts_with("{\\rtf")) {
            throw ReadError(start, "not an RTF document: it does not begin with {\\rtf");
        }
        // Reading starts at the opening brace itself, not after the prefix, so that this brace is
        // pushed like any other and its partner empties the stack. Bytes after that partner are
        // not read; input that ends before it gives the document read so far.
        pos_ = start;
        while (pos_ < in_.size() && !finished_) {
            Step();
        }
        ResolveColors();
        return std::move(doc_);
    }

private:
    void Step() {
        const char c = in_[pos_];
        switch (c) {
            case '{':
                OpenGroup();
                ++pos_;
                break;
            case '}':
                CloseGroup();
                ++pos_;
                break;
            case '\\':
                ++pos_;
                Control();
                break;
            case '\r':
            case '\n':
            case '\0':
                ++pos_;
                break;
            default:
                ++pos_;
                Character(c);
                break;
        }
    }

    void OpenGroup() {
        if (stack_.size() >= kMaxGroupDepth) {
            throw ReadError(pos_,
                            "groups nested more than " + std::to_string(kMaxGroupDepth) + " deep");
        }
        stack_.push_back(state_);
        pending_skip_ = 0;
    }

    void CloseGroup() {
        pending_skip_ = 0;
        if (stack_.empty()) {
            finished_ = true;
            return;
        }
        // Saves a font whose name was not closed by ";". After a ";" the name is already empty and
        // the call adds nothing.
        if (state_.target == Destination::FontTable) {
            FinishFont();
        }
        const CharFormat inner = state_.format;
        state_ = stack_.back();
        stack_.pop_back();
        // Compared so that a group which changed nothing does not split the run around it. In
        // "{\cf1 a}b" the colour goes from 1 back to 0, so "b" opens a new run.
        if (state_.format != inner) {
            new_run_ = true;
        }
        finished_ = stack_.empty();
    }

    // Entered with the position just after the backslash; a backslash that ends the input is
    // ignored.
    void Control() {
        if (pos_ >= in_.size()) {
            return;
        }
        if (!IsLetter(in_[pos_])) {
            Symbol(in_[pos_++]);
            return;
        }
        const std::size_t word_start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) {
            ++pos_;
        }
        if (pos_ - word_start > kMaxControlWord) {
            throw ReadError(word_start, "control word longer than " +
                                            std::to_string(kMaxControlWord) + " letters");
        }
        const std::string_view word = in_.substr(word_start, pos_ - word_start);
        const std::optional<int> parameter = Parameter();
        // One space after a control word belongs to the word, and a second one is text. It has to
        // be consumed before Word runs, because \bin counts its bytes from after this space.
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;
        }
        Word(word, parameter);
    }

    // A parameter beyond the range of int is taken as the nearest value in range.
    std::optional<int> Parameter() {
        // The minus is taken only when a digit follows; otherwise it stays in the input and is
        // read as an ordinary character.
        const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1]);
        if (negative) {
            ++pos_;
        }
        if (pos_ >= in_.size() || !IsDigit(in_[pos_])) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        constexpr std::int64_t kLimit = std::int64_t{1} << 31;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            // Capped at each digit, so the product stays far inside 64 bits however long the
            // number is. 99999999999 stops at 2147483648 and leaves as 2147483647, or as
            // -2147483648 with a minus.
            value = std::min(value * 10 + (in_[pos_] - '0'), kLimit);
            ++pos_;
        }
        value = negative ? -value : std::min(value, kLimit - 1);
        return static_cast<int>(value);
    }

    void Symbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Character(c);
                break;
            case '\'':
                HexCharacter();
                break;
            case '~':
                Character('\xA0');
                break;
            case '_':
                Character('-');
                break;
            case '*':
                // Drops the rest of the group whatever word follows, since Word ignores even known
                // words, \bin excepted, once the destination is Skip.
                state_.target = Destination::Skip;
                break;
            case '\r':
            case '\n':
                // A backslash before a line end acts as \par. With CR LF the CR makes the
                // paragraph and Step drops the LF, so there is one break, not two.
                Paragraph();
                break;
            default:
                // An optional hyphen (\-) and unknown symbols show nothing, but still stand for one
                // character of a \u fallback.
                if (pending_skip_ > 0) {
                    --pending_skip_;
                }
                break;
        }
    }

    // Takes the two digits only when both are valid: \'e9 is 14 * 16 + 9 = 233. Otherwise nothing
    // more is consumed and the bytes that follow are read as ordinary input.
    void HexCharacter() {
        if (pos_ + 1 < in_.size()) {
            const std::optional<int> high = HexValue(in_[pos_]);
            const std::optional<int> low = HexValue(in_[pos_ + 1]);
            if (high && low) {
                pos_ += 2;
                Character(static_cast<char>(*high * 16 + *low));
            }
        }
    }

    // The order of the tests matters: binary data must be jumped over even in a skipped group,
    // where its bytes could look like braces.
    void Word(std::string_view word, std::optional<int> parameter) {
        const KnownWord* known = FindWord(word);
        if (known && known->kind == Kind::Bin) {
            // Binary data: skipped whatever the destination, so that its bytes are not parsed.
            const std::size_t count = static_cast<std::size_t>(std::max(parameter.value_or(0), 0));
            // Limited to what is left of the input, so a count that is too large ends the reading
            // at the last byte.
            pos_ += std::min(count, in_.size() - pos_);
            return;
        }
        if (state_.target == Destination::Skip) {
            return;
        }
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        if (known) {
            KnownWordIn(*known, parameter);
        }
    }

    // Handles the words that act in more than one destination or have their own test for it; the
    // rest reach TextWord only while the destination is text.
    void KnownWordIn(const KnownWord& known, std::optional<int> parameter) {
        switch (known.kind) {
            case Kind::FontTable:
                state_.target = Destination::FontTable;
                break;
            case Kind::ColorTable:
                state_.target = Destination::ColorTable;
                break;
            case Kind::Skipped:
                state_.target = Destination::Skip;
                break;
            case Kind::Red:
            case Kind::Green:
            case Kind::Blue:
                if (state_.target == Destination::ColorTable) {
                    ColorComponent(known.kind, parameter.value_or(0));
                }
                break;
            case Kind::Font:
                if (state_.target == Destination::FontTable) {
                    // Inside the font table \f begins an entry instead of choosing a font. The
                    // previous name is stored first, while font_number_ still holds its number.
                    FinishFont();
                    font_number_ = parameter.value_or(0);
                } else {
                    SetFormat(&CharFormat::font, parameter.value_or(default_font_));
                }
                break;
            case Kind::DefaultFont:
                default_font_ = parameter.value_or(0);
                break;
            case Kind::UnicodeSkip:
                state_.unicode_skip = std::max(parameter.value_or(1), 0);
                break;
            default:
                if (state_.target == Destination::Text) {
                    TextWord(known, parameter);
                }
                break;
        }
    }

    // Red is the lowest byte: \red255\green128\blue0 gives 255 + 128 * 256 = 33023. The byte is
    // cleared before it is set, so a repeated component replaces the earlier one.
    void ColorComponent(Kind kind, int value) {
        const auto component = static_cast<Color>(std::clamp(value, 0, 255));
        const int shift = kind == Kind::Red ? 0 : kind == Kind::Green ? 8 : 16;
        color_ = (color_ & ~(Color{0xFF} << shift)) | component << shift;
    }

    void TextWord(const KnownWord& known, std::optional<int> parameter) {
        switch (known.kind) {
            case Kind::Paragraph:
                Paragraph();
                break;
            case Kind::Color:
                SetFormat(&CharFormat::color, parameter.value_or(0));
                break;
            case Kind::FontSize:
                SetFormat(&CharFormat::font_size, parameter.value_or(kDefaultFontSize));
                break;
            case Kind::Plain:
                state_.format = CharFormat{0, default_font_, kDefaultFontSize};
                new_run_ = true;
                break;
            case Kind::Unicode:
                Unicode(parameter.value_or(0));
                break;
            case Kind::Character:
                Character(known.byte);
                break;
            default:
                break;
        }
    }

    // Asks for a new run even when the value is unchanged, so neighbouring runs may have equal
    // formats.
    void SetFormat(int CharFormat::*field, int value) {
        state_.format.*field = value;
        new_run_ = true;
    }

    void Unicode(int value) {
        // RTF writes code units above 32767 as negative numbers: -1 stands for 65535.
        const auto code_point = static_cast<char16_t>(value < 0 ? value + 65536 : value);
        const char byte = cp1251::Representable(code_point)
                              ? static_cast<char>(cp1251::FromUnicode(code_point))
                              : '?';
        Character(byte);
        pending_skip_ = state_.unicode_skip;
    }

    // Raw bytes, escapes and named characters all come through here, so each counts as one towards
    // a pending fallback, whatever the destination.
    void Character(char c) {
        if (pending_skip_ > 0) {
            --pending_skip_;
            return;
        }
        switch (state_.target) {
            case Destination::Text:
                Append(std::string_view(&c, 1));
                break;
            case Destination::FontTable:
                if (c == ';') {
                    FinishFont();
                } else {
                    font_name_ += c;
                }
                break;
            case Destination::ColorTable:
                if (c == ';') {
                    // Each ";" closes an entry, even one without components, so a table that opens
                    // with ";" has colour 0 at index 0 and \cf1 means the next entry. Other
                    // characters in the table are ignored.
                    doc_.Colors.push_back(color_);
                    color_ = 0;
                }
                break;
            case Destination::Skip:
                break;
        }
    }

    // The flag is raised on both sides of the break, which gives the CR LF a run of its own:
    // "a\par b" makes runs of length 1, 2 and 1, starting at 0, 1 and 3.
    void Paragraph() {
        if (state_.target != Destination::Text) {
            return;
        }
        new_run_ = true;
        Append("\r\n");
        new_run_ = true;
    }

    // Runs follow each other without gaps, since a new one starts at the current end of the text.
    // Its format is the one in force now, not when the flag was raised; TextColor is left to
    // ResolveColors.
    void Append(std::string_view bytes) {
        if (new_run_ || doc_.Runs.empty()) {
            if (doc_.Runs.empty() || doc_.Runs.back().Length != 0) {
                doc_.Runs.emplace_back();
            }
            Run& run = doc_.Runs.back();
            run.Start = doc_.Text.size();
            run.ColorIndex = state_.format.color;
            run.Font = state_.format.font;
            run.FontSize = state_.format.font_size;
            new_run_ = false;
        }
        doc_.Text += bytes;
        doc_.Runs.back().Length += bytes.size();
    }

    // May be called repeatedly for one entry: a name that is empty or only spaces adds no font,
    // and the name is cleared each time. Leading spaces are cut off.
    void FinishFont() {
        const auto first = font_name_.find_first_not_of(' ');
        if (first != std::string::npos) {
            doc_.Fonts.push_back(FontEntry{font_number_, font_name_.substr(first)});
        }
        font_name_.clear();
    }

    // A negative index, or one past the end of the table, gives colour 0.
    void ResolveColors() {
        for (Run& run : doc_.Runs) {
            const bool known = run.ColorIndex >= 0 &&
                               static_cast<std::size_t>(run.ColorIndex) < doc_.Colors.size();
            run.TextColor = known ? doc_.Colors[static_cast<std::size_t>(run.ColorIndex)] : 0;
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    bool finished_ = false;
    std::vector<GroupState> stack_;
    GroupState state_;
    Document doc_;
    // Starts true so that the first text opens a run; a format change with no text after it leaves
    // none behind.
    bool new_run_ = true;
    int pending_skip_ = 0;
    int default_font_ = 0;
    int font_number_ = 0;
    std::string font_name_;
    Color color_ = 0;
};

}  // namespace

ReadError::ReadError(std::size_t position, const std::string& reason)
    : std::runtime_error("RTF at byte " + std::to_string(position) + ": " + reason),
      position_(position) {}

// Throws ReadError for a wrong beginning, groups nested too deep or an overlong control word;
// unknown words and a missing final brace are accepted.
Document ReadRtf(std::string_view rtf) {
    return Reader(rtf).Read();
}

}  // namespace rtf
