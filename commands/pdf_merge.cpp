/*
 * Joins several PDF files into one and hands the result to a writer in blocks. Each part is opened
 * as a PartFile, which indexes its objects from the cross-reference table and finds its catalog,
 * information and page tree. Merge then gives the objects new numbers, copies them with their
 * references changed, writes one page tree for all pages and ends with a new table and trailer.
 * The parser takes a narrow form of PDF and refuses the rest, which makes Merge return false. That
 * can happen after blocks have reached the writer, so their output counts only when Merge returns
 * true.
 */
#include "commands/pdf_merge.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace pdf_merge {
namespace {

// The end of a file holds its last cross-reference offset and the end marker.
constexpr std::size_t kTailBytes = 1024;
// A cross-reference entry: ten digits of offset, five of generation, its kind and a line end.
constexpr std::size_t kEntryBytes = 20;
// The joined file goes to the writer in blocks about this large.
constexpr std::size_t kWriteBlock = 1 << 20;
// A font subset's name starts with six capital letters and a plus sign.
constexpr std::size_t kTagLetters = 6;

bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

enum class Kind {
    kNumber,
    kName,
    kString,
    kKeyword,
    kOpenDict,
    kCloseDict,
    kOpenArray,
    kCloseArray
};

// A piece of text given by its bounds, `end` being one past its last byte. Offsets, unlike views,
// stay right when the string they refer to is moved along with its Object.
struct Token {
    Kind kind;
    std::size_t begin;
    std::size_t end;
};

enum class Scan { kToken, kEnd, kError };

// The next token of `text` from `at` on. Comments and the other delimiters do not occur in what
// the engine writes outside its streams, so they are errors.
Scan NextToken(std::string_view text, std::size_t& at, Token& token) {
    while (at < text.size() && IsWhite(text[at])) {
        ++at;
    }
    if (at >= text.size()) {
        return Scan::kEnd;
    }
    const std::size_t begin = at;
    const char c = text[at];
    const auto done = [&](Kind kind) {
        token = {kind, begin, at};
        return Scan::kToken;
    };
    if (c == '<' && at + 1 < text.size() && text[at + 1] == '<') {
        at += 2;
        return done(Kind::kOpenDict);
    }
    if (c == '>' && at + 1 < text.size() && text[at + 1] == '>') {
        at += 2;
        return done(Kind::kCloseDict);
    }
    if (c == '[' || c == ']') {
        ++at;
        return done(c == '[' ? Kind::kOpenArray : Kind::kCloseArray);
    }
    if (c == '(') {
        // Parentheses nest inside a string: for (a(b)c) the depth goes 1, 2, 1, 0 and the whole is
        // one token. A backslash skips the byte after it, so an escaped parenthesis does not
        // count. A string still open at the end of the text is an error.
        int depth = 0;
        for (; at < text.size(); ++at) {
            if (text[at] == '\\') {
                ++at;
            } else if (text[at] == '(') {
                ++depth;
            } else if (text[at] == ')' && --depth == 0) {
                ++at;
                return done(Kind::kString);
            }
        }
        return Scan::kError;
    }
    if (c == '<') {
        for (++at; at < text.size() && text[at] != '>'; ++at) {
            if (!IsWhite(text[at]) && !std::isxdigit(static_cast<unsigned char>(text[at]))) {
                return Scan::kError;
            }
        }
        if (at >= text.size()) {
            return Scan::kError;
        }
        ++at;
        return done(Kind::kString);
    }
    if (c == '/') {
        ++at;
    } else if (IsDelimiter(c)) {
        return Scan::kError;
    }
    // A delimiter ends the word as a blank does, so /Type/Page gives two names.
    while (at < text.size() && !IsWhite(text[at]) && !IsDelimiter(text[at])) {
        ++at;
    }
    if (c == '/') {
        return done(Kind::kName);
    }
    // The first byte alone decides, so 12ab passes as a number here and is refused when
    // WholeNumber reads it.
    const bool number = IsDigit(c) || c == '+' || c == '-' || c == '.';
    return done(number ? Kind::kNumber : Kind::kKeyword);
}

// All tokens of `text`; nullopt when one is malformed.
std::optional<std::vector<Token>> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    Token token{};
    for (;;) {
        switch (NextToken(text, at, token)) {
            case Scan::kToken:
                tokens.push_back(token);
                break;
            case Scan::kEnd:
                return tokens;
            case Scan::kError:
                return std::nullopt;
        }
    }
}

std::string_view Text(std::string_view text, const Token& token) {
    return text.substr(token.begin, token.end - token.begin);
}

// A non-negative whole number and nothing else.
std::optional<std::size_t> WholeNumber(std::string_view digits) {
    // Leading zeros are accepted, which the padded offsets of the table need: 0000001234 gives
    // 1234. Empty text, a sign, a fraction or a value too large for size_t gives nullopt.
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !IsDigit(digits.front())) {
        return std::nullopt;
    }
    return value;
}

// What a reference to an object the engine never writes (another generation, a malformed
// number) stands for: no file has it.
constexpr std::size_t kNoObject = static_cast<std::size_t>(-1);

// Whether tokens[i..i+2] are a reference "N G R"; its object number then, kNoObject unless G is 0.
std::optional<std::size_t> ReferenceAt(std::string_view text, const std::vector<Token>& tokens,
                                       std::size_t i) {
    // There are three answers: nullopt when the tokens are no reference, kNoObject when they are
    // one that cannot be followed, and the number otherwise. So 5 0 R gives 5 and 5 1 R gives
    // kNoObject, which then fails the callers' range checks.
    if (i + 2 >= tokens.size() || tokens[i].kind != Kind::kNumber ||
        tokens[i + 1].kind != Kind::kNumber || tokens[i + 2].kind != Kind::kKeyword ||
        Text(text, tokens[i + 2]) != "R") {
        return std::nullopt;
    }
    const auto number = WholeNumber(Text(text, tokens[i]));
    return number && Text(text, tokens[i + 1]) == "0" ? *number : kNoObject;
}

// A dictionary's top-level entries, each key with the tokens of its value.
struct Entry {
    // Keeps its slash, and is a view into the text, which must outlive the entry.
    std::string_view key;
    std::size_t first;  // the value's first token
    std::size_t last;   // one past its last token
};

// The entries of the dictionary that the tokens [from, to) consist of exactly.
std::optional<std::vector<Entry>> Entries(std::string_view text, const std::vector<Token>& tokens,
                                          std::size_t from, std::size_t to) {
    if (to - from < 2 || tokens[from].kind != Kind::kOpenDict ||
        tokens[to - 1].kind != Kind::kCloseDict) {
        return std::nullopt;
    }
    std::vector<Entry> entries;
    std::size_t i = from + 1;
    while (i < to - 1) {
        if (tokens[i].kind != Kind::kName) {
            return std::nullopt;
        }
        Entry entry{Text(text, tokens[i]), i + 1, i + 1};
        // A reference is tried first because its three tokens make one value. It cannot run past
        // the dictionary, whose last token is a closing bracket and not R.
        if (ReferenceAt(text, tokens, entry.first)) {
            entry.last = entry.first + 3;
        } else {
            // Any other value is a single token or a bracketed group, taken until the depth is
            // back at 0: << /F1 5 0 R >> makes six tokens. A depth below 0 means that a closing
            // bracket stood where a value was due.
            int depth = 0;
            std::size_t j = entry.first;
            do {
                if (j >= to - 1) {
                    return std::nullopt;
                }
                const Kind kind = tokens[j].kind;
                depth += kind == Kind::kOpenDict || kind == Kind::kOpenArray;
                depth -= kind == Kind::kCloseDict || kind == Kind::kCloseArray;
                ++j;
            } while (depth > 0);
            if (depth < 0) {
                return std::nullopt;
            }
            entry.last = j;
        }
        entries.push_back(entry);
        i = entry.last;
    }
    return entries;
}

// Gives null for an absent key. The value readers below accept null and answer nullopt or false,
// so a lookup can be passed straight to them. The pointer leads into `entries` and is good only as
// long as that vector is.
const Entry* Find(const std::vector<Entry>& entries, std::string_view key) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

// The reference that is an entry's whole value.
std::optional<std::size_t> ReferenceValue(std::string_view text, const std::vector<Token>& tokens,
                                          const Entry* entry) {
    if (entry == nullptr || entry->last - entry->first != 3) {
        return std::nullopt;
    }
    return ReferenceAt(text, tokens, entry->first);
}

std::optional<std::size_t> NumberValue(std::string_view text, const std::vector<Token>& tokens,
                                       const Entry* entry) {
    if (entry == nullptr || entry->last - entry->first != 1) {
        return std::nullopt;
    }
    return WholeNumber(Text(text, tokens[entry->first]));
}

bool NameValueIs(std::string_view text, const std::vector<Token>& tokens, const Entry* entry,
                 std::string_view name) {
    return entry != nullptr && entry->last - entry->first == 1 &&
           tokens[entry->first].kind == Kind::kName && Text(text, tokens[entry->first]) == name;
}

// Only these keys, each once.
bool HasOnlyKeys(const std::vector<Entry>& entries, std::initializer_list<std::string_view> keys) {
    // A missing key passes this test; it comes to light when the caller reads its value.
    std::set<std::string_view> seen;
    for (const Entry& entry : entries) {
        if (std::find(keys.begin(), keys.end(), entry.key) == keys.end() ||
            !seen.insert(entry.key).second) {
            return false;
        }
    }
    return true;
}

// An object as it stands in its file: "N 0 obj", its value's tokens, then "endobj" or a stream.
struct Object {
    std::string text;
    std::vector<Token> tokens;  // of the value alone
    std::size_t value_begin = 0;
    std::size_t value_end = 0;  // where "endobj" or "stream" starts
    bool stream = false;
};

// One range's file as the engine wrote it.
class PartFile {
public:
    // Only a reference is kept, so the Part has to outlive this object.
    explicit PartFile(const Part& part) : part_(part) {}

    // Reads the cross-reference table, the trailer, the catalog and the page tree.
    bool Open();

    // Reads object `number` and checks its frame; a stream's data is not looked into.
    std::optional<Object> Read(std::size_t number) const;

    // One more than the highest object number, because slot 0 belongs to the table's free entry.
    std::size_t Size() const { return offsets_.size(); }
    bool Present(std::size_t number) const { return number < Size() && offsets_[number] != 0; }
    std::size_t FirstObject() const { return first_object_; }
    std::size_t root = 0;
    std::size_t info = 0;
    std::size_t pages = 0;
    std::vector<std::size_t> kids;
    std::string proc_set;  // the page tree's /ProcSet entry as written, or empty

    // The stream's data length as its dictionary gives it, directly or by reference.
    std::optional<std::size_t> StreamLength(const Object& object) const;

private:
    bool ReadTable(std::size_t xref);
    bool ReadCatalog();

    const Part& part_;
    std::vector<std::size_t> offsets_;  // by object number; 0 for none
    std::vector<std::size_t> ends_;
    std::size_t first_object_ = 0;
};

bool PartFile::Open() {
    std::string tail;
    // A file shorter than the tail is read whole; without the minimum the subtraction below would
    // wrap around.
    const std::size_t tail_size = std::min(part_.size, kTailBytes);
    if (!part_.read(part_.size - tail_size, tail_size, tail)) {
        return false;
    }
    // The search runs backwards, because the same word may occur earlier in the tail and the last
    // one is the one in force.
    const std::size_t start = tail.rfind("startxref");
    if (start == std::string::npos) {
        return false;
    }
    // "%%EOF" would read as a comment: the offset is taken alone, the marker compared.
    const std::string_view rest = std::string_view(tail).substr(start + 9);
    std::size_t at = 0;
    Token number{};
    if (NextToken(rest, at, number) != Scan::kToken || number.kind != Kind::kNumber) {
        return false;
    }
    const auto xref = WholeNumber(Text(rest, number));
    while (at < rest.size() && IsWhite(rest[at])) {
        ++at;
    }
    const std::string_view marker = rest.substr(at);
    // The comparison with the marker also proves that five bytes are there, which begin() + 5
    // needs. The offset has to lie inside the file because ReadTable subtracts it from the size.
    if (!xref || *xref >= part_.size || marker.substr(0, 5) != "%%EOF" ||
        !std::all_of(marker.begin() + 5, marker.end(), IsWhite)) {
        return false;
    }
    return ReadTable(*xref) && ReadCatalog();
}

bool PartFile::ReadTable(std::size_t xref) {
    std::string table;
    if (!part_.read(xref, part_.size - xref, table)) {
        return false;
    }
    std::string_view text = table;
    std::size_t at = 0;
    Token token{};
    // Takes the next token if it has the wanted kind. A nullopt is unequal to every text, so each
    // comparison below catches a missing token as well as a different one.
    const auto next = [&](Kind kind) -> std::optional<std::string_view> {
        if (NextToken(text, at, token) != Scan::kToken || token.kind != kind) {
            return std::nullopt;
        }
        return Text(text, token);
    };
    const auto keyword = next(Kind::kKeyword);
    const auto first = next(Kind::kNumber);
    const auto count_text = next(Kind::kNumber);
    if (keyword != "xref" || first != "0" || !count_text) {
        return false;
    }
    const auto count = WholeNumber(*count_text);
    while (at < text.size() && IsWhite(text[at])) {
        ++at;
    }
    // Dividing, where count times 20 could overflow, shows before anything is allocated that all
    // entries lie inside the text. Two entries are the least, so there is at least one object and
    // by_offset.front() exists.
    if (!count || *count < 2 || (text.size() - at) / kEntryBytes < *count) {
        return false;
    }
    offsets_.assign(*count, 0);
    for (std::size_t n = 0; n < *count; ++n, at += kEntryBytes) {
        // The columns are fixed: the offset in 0 to 9, a space, the generation in 11 to 15, a
        // space, the kind at 17 and the line end at 18 and 19.
        const std::string_view entry = text.substr(at, kEntryBytes);
        const auto offset = WholeNumber(entry.substr(0, 10));
        const char kind = entry[17];
        if (!offset || entry[10] != ' ' || entry[16] != ' ' || !IsWhite(entry[18]) ||
            !IsWhite(entry[19])) {
            return false;
        }
        // Entry 0 heads the free list. Its offset stays 0, so Present(0) is false and object 0
        // cannot be referred to.
        if (n == 0) {
            if (kind != 'f') {
                return false;
            }
            continue;
        }
        // Every object the engine numbers is written, in generation 0, after the header.
        if (kind != 'n' || entry.substr(11, 5) != "00000" || *offset == 0 || *offset >= xref) {
            return false;
        }
        offsets_[n] = *offset;
    }
    const std::size_t trailer_at = at;
    const auto trailer_keyword = next(Kind::kKeyword);
    if (trailer_keyword != "trailer") {
        return false;
    }
    const std::size_t dict_begin = at;
    // The text runs on to the end of the file, so the dictionary is cut off here; tokenizing
    // further would meet the end marker, which NextToken refuses as a comment.
    const std::size_t end = text.find("startxref", trailer_at);
    if (end == std::string_view::npos) {
        return false;
    }
    const std::string_view dict = text.substr(dict_begin, end - dict_begin);
    const auto tokens = Tokens(dict);
    if (!tokens) {
        return false;
    }
    const auto entries = Entries(dict, *tokens, 0, tokens->size());
    // A trailer with /Prev or /Encrypt is refused by this, as nothing here follows older tables or
    // decrypts objects. The /Size must agree with the table, and a missing one compares unequal
    // too.
    if (!entries || !HasOnlyKeys(*entries, {"/Size", "/Info", "/Root"}) ||
        NumberValue(dict, *tokens, Find(*entries, "/Size")) != *count) {
        return false;
    }
    const auto info_number = ReferenceValue(dict, *tokens, Find(*entries, "/Info"));
    const auto root_number = ReferenceValue(dict, *tokens, Find(*entries, "/Root"));
    if (!info_number || !root_number || !Present(*info_number) || !Present(*root_number) ||
        *info_number == *root_number) {
        return false;
    }
    info = *info_number;
    root = *root_number;

    // Each object runs to the next one's start; the last to the table.
    std::vector<std::pair<std::size_t, std::size_t>> by_offset;
    // Objects need not stand in the order of their numbers, so their ends come from the sorted
    // offsets. With objects 1, 2 and 3 at 15, 300 and 120 and the table at 500, object 3 ends at
    // 300 and object 2 at 500.
    for (std::size_t n = 1; n < *count; ++n) {
        by_offset.emplace_back(offsets_[n], n);
    }
    std::sort(by_offset.begin(), by_offset.end());
    ends_.assign(*count, 0);
    for (std::size_t i = 0; i < by_offset.size(); ++i) {
        // Two objects at one offset would leave one of them with an empty range.
        if (i + 1 < by_offset.size() && by_offset[i + 1].first == by_offset[i].first) {
            return false;
        }
        ends_[by_offset[i].second] = i + 1 < by_offset.size() ? by_offset[i + 1].first : xref;
    }
    first_object_ = by_offset.front().first;
    return true;
}

std::optional<Object> PartFile::Read(std::size_t number) const {
    if (!Present(number)) {
        return std::nullopt;
    }
    Object object;
    if (!part_.read(offsets_[number], ends_[number] - offsets_[number], object.text)) {
        return std::nullopt;
    }
    const std::string_view text = object.text;
    std::size_t at = 0;
    Token token{};
    std::array<std::string_view, 3> head;
    for (std::string_view& word : head) {
        if (NextToken(text, at, token) != Scan::kToken) {
            return std::nullopt;
        }
        word = Text(text, token);
    }
    // The object must carry the number it was looked up by, so an offset that leads to another
    // object is caught here.
    if (WholeNumber(head[0]) != number || head[1] != "0" || head[2] != "obj") {
        return std::nullopt;
    }
    object.value_begin = at;
    // The words count only as keywords, so a name or a string that contains them does not end the
    // value. The loop has to stop at "stream", because the binary data behind it need not split
    // into tokens.
    for (;;) {
        if (NextToken(text, at, token) != Scan::kToken) {
            return std::nullopt;
        }
        const std::string_view word = Text(text, token);
        if (token.kind == Kind::kKeyword && (word == "endobj" || word == "stream")) {
            object.value_end = token.begin;
            object.stream = word == "stream";
            if (!object.stream) {
                // Nothing but blanks may follow.
                const std::string_view rest = text.substr(at);
                if (!std::all_of(rest.begin(), rest.end(), IsWhite)) {
                    return std::nullopt;
                }
            }
            break;
        }
        // The bounds are made to count from the start of the value, since Entries and Renumbered
        // get the value alone and not the whole object.
        token.begin -= object.value_begin;
        token.end -= object.value_begin;
        object.tokens.push_back(token);
    }
    if (object.tokens.empty()) {
        return std::nullopt;
    }
    return object;
}

std::optional<std::size_t> PartFile::StreamLength(const Object& object) const {
    const std::string_view value =
        std::string_view(object.text)
            .substr(object.value_begin, object.value_end - object.value_begin);
    const auto entries = Entries(value, object.tokens, 0, object.tokens.size());
    if (!entries) {
        return std::nullopt;
    }
    const Entry* length = Find(*entries, "/Length");
    // A direct length is one token and a reference three, so each form passes just one of the two
    // readers: /Length 1234 is taken as it is, /Length 12 0 R reads object 12, which must hold a
    // single number. Read never comes back here, so references cannot run in a circle.
    if (const auto direct = NumberValue(value, object.tokens, length)) {
        return direct;
    }
    const auto reference = ReferenceValue(value, object.tokens, length);
    if (!reference) {
        return std::nullopt;
    }
    const auto held = Read(*reference);
    if (!held || held->stream || held->tokens.size() != 1) {
        return std::nullopt;
    }
    // The token counts from the value, so value_begin is added to find it in the whole text.
    return WholeNumber(std::string_view(held->text)
                           .substr(held->value_begin + held->tokens[0].begin,
                                   held->tokens[0].end - held->tokens[0].begin));
}

bool PartFile::ReadCatalog() {
    const auto catalog = Read(root);
    if (!catalog || catalog->stream) {
        return false;
    }
    const std::string_view value =
        std::string_view(catalog->text)
            .substr(catalog->value_begin, catalog->value_end - catalog->value_begin);
    const auto entries = Entries(value, catalog->tokens, 0, catalog->tokens.size());
    // Merge drops the catalogs of all files but the first, so a further key in one of them would
    // be lost; the file is refused instead.
    if (!entries || !HasOnlyKeys(*entries, {"/Type", "/Pages"}) ||
        !NameValueIs(value, catalog->tokens, Find(*entries, "/Type"), "/Catalog")) {
        return false;
    }
    const auto tree = ReferenceValue(value, catalog->tokens, Find(*entries, "/Pages"));
    if (!tree || *tree == root || *tree == info) {
        return false;
    }
    pages = *tree;
    const auto node = Read(pages);
    if (!node || node->stream) {
        return false;
    }
    const std::string_view node_value =
        std::string_view(node->text).substr(node->value_begin, node->value_end - node->value_begin);
    const auto node_entries = Entries(node_value, node->tokens, 0, node->tokens.size());
    // The page trees are replaced by a newly written one that carries these four keys. Anything
    // else, such as /Resources that the pages inherit, would vanish from it and is therefore
    // refused.
    if (!node_entries || !HasOnlyKeys(*node_entries, {"/Type", "/Kids", "/Count", "/ProcSet"}) ||
        !NameValueIs(node_value, node->tokens, Find(*node_entries, "/Type"), "/Pages")) {
        return false;
    }
    const Entry* kids_entry = Find(*node_entries, "/Kids");
    // The value is two brackets and three tokens for each kid, so two kids make 8 tokens. The loop
    // below steps by three from the token after the opening bracket and stops at the closing one.
    if (kids_entry == nullptr || kids_entry->last - kids_entry->first < 2 ||
        node->tokens[kids_entry->first].kind != Kind::kOpenArray ||
        (kids_entry->last - kids_entry->first - 2) % 3 != 0) {
        return false;
    }
    for (std::size_t i = kids_entry->first + 1; i + 1 < kids_entry->last; i += 3) {
        const auto kid = ReferenceAt(node_value, node->tokens, i);
        if (!kid || !Present(*kid) || *kid == root || *kid == info || *kid == pages) {
            return false;
        }
        kids.push_back(*kid);
    }
    // A flat tree: every kid a page.
    if (kids.empty() ||
        NumberValue(node_value, node->tokens, Find(*node_entries, "/Count")) != kids.size()) {
        return false;
    }
    if (const Entry* proc_set = Find(*node_entries, "/ProcSet")) {
        const std::size_t begin = node->tokens[proc_set->first].begin;
        const std::size_t end = node->tokens[proc_set->last - 1].end;
        // Names and brackets hold no references, so this text can go into the new tree without
        // renumbering.
        for (std::size_t i = proc_set->first; i < proc_set->last; ++i) {
            const Kind kind = node->tokens[i].kind;
            if (kind != Kind::kName && kind != Kind::kOpenArray && kind != Kind::kCloseArray) {
                return false;
            }
        }
        this->proc_set = std::string(node_value.substr(begin, end - begin));
    }
    return true;
}

// The joined file's bytes, kept in blocks and counted for the cross-reference table.
class Output {
public:
    explicit Output(const Writer& write) : write_(write) {}
    // Bytes are counted as soon as they are added, even while they wait in the block, so Written()
    // is the offset at which the next byte will stand. A failed write is not reported here: ok_
    // remembers it and the last Flush in Merge returns it.
    void Add(std::string_view bytes) {
        block_ += bytes;
        written_ += bytes.size();
        if (block_.size() >= kWriteBlock) {
            Flush();
        }
    }
    bool Flush() {
        // After the first failure the writer is not called again.
        ok_ = ok_ && write_(block_);
        block_.clear();
        return ok_;
    }
    std::size_t Written() const { return written_; }

private:
    const Writer& write_;
    std::string block_;
    std::size_t written_ = 0;
    bool ok_ = true;
};

// New names for the font subsets of the ranges after the first: each range embeds its own
// subset of a font under the same name, and two different subsets must not share one.
class SubsetTags {
public:
    void Keep(std::string_view tag) { used_.insert(std::string(tag)); }
    std::string Renamed(std::size_t part, std::string_view tag) {
        // A font's name stands in more than one object, so a tag must get the same new name each
        // time it turns up in one range. The same tag in another range is another subset and gets
        // its own.
        const auto key = std::make_pair(part, std::string(tag));
        if (const auto found = renamed_.find(key); found != renamed_.end()) {
            return found->second;
        }
        std::string fresh;
        do {
            // The counter is written in base 26 from the right, with A as zero: 1 gives AAAAAB and
            // 27 gives AAAABB. It moves on with each try, so a tag already in use is simply passed
            // over.
            fresh.assign(kTagLetters, 'A');
            std::size_t n = next_++;
            for (std::size_t i = kTagLetters; i-- > 0 && n > 0; n /= 26) {
                fresh[i] = static_cast<char>('A' + n % 26);
            }
        } while (used_.count(fresh) != 0);
        used_.insert(fresh);
        renamed_.emplace(key, fresh);
        return fresh;
    }

private:
    std::set<std::string> used_;
    std::map<std::pair<std::size_t, std::string>, std::string> renamed_;
    std::size_t next_ = 1;
};

// A slash, six capitals, a plus sign and at least one byte of font name make nine bytes, so the
// length test also covers the index of the plus sign.
bool IsSubsetTag(std::string_view name) {
    // "/ABCDEF+Font"
    if (name.size() < kTagLetters + 3 || name[kTagLetters + 1] != '+') {
        return false;
    }
    return std::all_of(name.begin() + 1, name.begin() + 1 + kTagLetters,
                       [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Writes the value of an object with its references renumbered by `numbers` (0: none may point
// there) and, when `part` is not the first, its subset tags renamed.
bool Renumbered(std::string_view value, const std::vector<Token>& tokens,
                const std::vector<std::size_t>& numbers, std::size_t part, SubsetTags& tags,
                std::string& out) {
    // Marks how far the value has been copied. The stretches between two changes go over as they
    // stand, so blanks and line ends survive. With 1 as the new number of 3, /Parent 3 0 R becomes
    // /Parent 1 0 R.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (const auto reference = ReferenceAt(value, tokens, i)) {
            // kNoObject fails the first test. The second stops references to a catalog or
            // information object that is left out of the joined file.
            if (*reference >= numbers.size() || numbers[*reference] == 0) {
                return false;
            }
            out += value.substr(copied, token.begin - copied);
            out += std::to_string(numbers[*reference]);
            out += " 0 R";
            copied = tokens[i + 2].end;
            // Together with the loop's own step this passes the generation and the R, which would
            // otherwise be looked at again.
            i += 2;
            continue;
        }
        if (token.kind == Kind::kName && IsSubsetTag(Text(value, token))) {
            const std::string_view tag = value.substr(token.begin + 1, kTagLetters);
            out += value.substr(copied, token.begin + 1 - copied);
            if (part == 0) {
                // Tags of the first range are gathered while it is copied. Merge copies that range
                // completely before the next, so all of them are known when the first new tag is
                // made.
                tags.Keep(tag);
                out += tag;
            } else {
                out += tags.Renamed(part, tag);
            }
            copied = token.begin + 1 + kTagLetters;
        }
    }
    out += value.substr(copied);
    return true;
}

// Copies one object under its new number; a stream's data byte for byte.
bool CopyObject(const PartFile& file, std::size_t number, std::size_t part,
                const std::vector<std::size_t>& numbers, SubsetTags& tags, Output& output) {
    const auto object = file.Read(number);
    if (!object) {
        return false;
    }
    const std::string_view text = object->text;
    const std::string_view value =
        text.substr(object->value_begin, object->value_end - object->value_begin);
    std::string head = std::to_string(numbers[number]) + " 0 obj";
    if (!Renumbered(value, object->tokens, numbers, part, tags, head)) {
        return false;
    }
    if (!object->stream) {
        // The value reaches right up to this word with its blanks and line end, so nothing has to
        // be put between them.
        head += "endobj\n";
        output.Add(head);
        return true;
    }
    // The length is looked up in the source file under the old numbers. One held in an object of
    // its own stays right after the join, because the data does not change and that object is
    // copied too.
    const auto length = file.StreamLength(*object);
    // "stream" and its line end, the data, then "endstream" and "endobj" with blanks between.
    std::size_t data = object->value_end + 6;
    if (text.substr(data, 2) == "\r\n") {
        data += 2;
    } else if (text.substr(data, 1) == "\n") {
        data += 1;
    } else {
        return false;
    }
    // The rest of the text is compared with the length, since adding an enormous length to the
    // position could wrap around.
    if (!length || text.size() - data < *length) {
        return false;
    }
    std::size_t at = data + *length;
    Token token{};
    // The data is skipped by its length alone, so finding both words right behind it confirms that
    // length.
    for (const std::string_view word : {"endstream", "endobj"}) {
        if (NextToken(text, at, token) != Scan::kToken || Text(text, token) != word) {
            return false;
        }
    }
    const std::string_view rest = text.substr(at);
    if (!std::all_of(rest.begin(), rest.end(), IsWhite)) {
        return false;
    }
    output.Add(head);
    output.Add(text.substr(object->value_end, at - object->value_end));
    output.Add("\n");
    return true;
}

}  // namespace

bool Merge(const std::vector<Part>& parts, const Writer& write) {
    if (parts.empty()) {
        return false;
    }
    std::vector<PartFile> files;
    files.reserve(parts.size());
    for (const Part& part : parts) {
        files.emplace_back(part);
        // The joined tree has room for one /ProcSet, so every part must have the same text there
        // as the first, or none if the first has none.
        if (!files.back().Open() || files.back().proc_set != files.front().proc_set) {
            return false;
        }
    }

    // The first range keeps its numbers, and its catalog, information and page tree, which
    // becomes the tree of all pages; the others follow on, without their own three.
    std::vector<std::vector<std::size_t>> numbers(files.size());
    const std::size_t tree = files[0].pages;
    std::size_t next = files[0].Size();
    for (std::size_t p = 0; p < files.size(); ++p) {
        const PartFile& file = files[p];
        // Zero marks an object that is left out. If the first file has Size 10, its objects keep 1
        // to 9 and `next` starts at 10. In a second file of Size 8 whose catalog, information and
        // tree are 1, 2 and 3, objects 4 to 7 become 10 to 13. Its tree takes the number of the
        // first file's tree, so the /Parent of its pages leads to the joined one.
        numbers[p].assign(file.Size(), 0);
        for (std::size_t n = 1; n < file.Size(); ++n) {
            if (p == 0) {
                numbers[p][n] = n;
            } else if (n == file.pages) {
                numbers[p][n] = tree;
            } else if (n != file.root && n != file.info) {
                numbers[p][n] = next++;
            }
        }
    }

    Output output(write);
    // The version line and the line of high bytes that marks the file as binary: comments
    // alone.
    std::string header;
    if (!parts[0].read(0, files[0].FirstObject(), header) || header.rfind("%PDF-", 0) != 0) {
        return false;
    }
    // Empty lines pass, which CR LF needs: the search stops at the CR, and the LF then counts as
    // an empty line.
    for (std::size_t line = 0; line < header.size();) {
        const std::size_t end = std::min(header.find_first_of("\r\n", line), header.size());
        if (end > line && header[line] != '%') {
            return false;
        }
        line = end + 1;
    }
    output.Add(header);
    std::vector<std::size_t> offsets(next, 0);
    SubsetTags tags;
    for (std::size_t p = 0; p < files.size(); ++p) {
        const PartFile& file = files[p];
        for (std::size_t n = 1; n < file.Size(); ++n) {
            // The first file's tree is passed over as well, because it is written after the loop
            // with the kids of all files.
            if (n == file.pages || (p > 0 && numbers[p][n] == 0)) {
                continue;
            }
            // Noted before the copy, while Written() still gives the object's first byte.
            offsets[numbers[p][n]] = output.Written();
            if (!CopyObject(file, n, p, numbers[p], tags, output)) {
                return false;
            }
        }
    }
    std::string kids;
    std::size_t count = 0;
    for (std::size_t p = 0; p < files.size(); ++p) {
        // Files in the order given, and pages in the order of their own tree, make up the page
        // order of the result.
        for (const std::size_t kid : files[p].kids) {
            kids += std::to_string(numbers[p][kid]) + " 0 R\n";
            ++count;
        }
    }
    offsets[tree] = output.Written();
    output.Add(std::to_string(tree) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids +
               "]\n/Count " + std::to_string(count) + "\n" +
               (files[0].proc_set.empty() ? "" : "/ProcSet " + files[0].proc_set + "\n") +
               ">>\nendobj\n");

    // Taken before the table is added, because the startxref line must name the table's first
    // byte.
    const std::size_t xref = output.Written();
    std::string table = "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < next; ++n) {
        // The header occupies the first bytes, so no object can stand at 0; a zero here is a
        // number under which nothing was written.
        if (offsets[n] == 0) {
            return false;
        }
        std::string offset = std::to_string(offsets[n]);
        if (offset.size() > 10) {
            return false;
        }
        // Each entry must come to exactly 20 bytes: 1234 becomes ten digits, 0000001234, followed
        // by the generation, the kind, a blank and a line feed. An offset of more than ten digits
        // has no place in it and was refused above.
        table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        if (table.size() >= kWriteBlock) {
            output.Add(table);
            table.clear();
        }
    }
    // The /Size counts entry 0 too, so it is `next` and not the number of objects. The information
    // and the catalog are the first file's, whose numbers did not change.
    table += "trailer\n<<\n/Size " + std::to_string(next) + "\n/Info " +
             std::to_string(files[0].info) + " 0 R\n/Root " + std::to_string(files[0].root) +
             " 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    output.Add(table);
    // Sends the last block and reports whether this write and all earlier ones succeeded.
    return output.Flush();
}

}  // namespace pdf_merge
