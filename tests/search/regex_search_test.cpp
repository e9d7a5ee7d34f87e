/*
 * Runs the windowed regular-expression search over text handed out in pieces and compares it with
 * PCRE2 run over the same text as one string. A table gives each pattern its text and expected
 * spans; every row is walked down, walked up and replaced under several window and piece sizes.
 * Separate tests cover replacement templates, the message and offset of patterns that do not
 * compile, and a match the library abandons. Texts hold one byte per character, so offsets count
 * letters.
 */
#include "search/regex_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transform/utf8.h"

namespace {

using namespace search;
using transform::ChunkedText;

std::string Win(std::string_view utf8) {
    return transform::Utf8ToWin(utf8).text;
}

// The text cut into pieces of `piece` bytes (the last one shorter), as a piece table hands it out.
ChunkedText Pieces(const std::string& text, std::size_t piece) {
    // Holds `text` by reference, so the string must outlive the result. Any offset is answered up
    // to the end of its piece: with pieces of 7 in a text of 20, offset 9 gives the 5 bytes 9 to
    // 13. At the text's end the view is empty.
    return {[&text, piece](std::size_t offset) {
                const std::size_t end = std::min(text.size(), (offset / piece + 1) * piece);
                return std::string_view(text).substr(offset, end - offset);
            },
            text.size()};
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The library itself over the whole text in one piece: the reference every windowed search must
// agree with.
class WholeText {
public:
    // Keeps references to both arguments, which must outlive the object. The match data is sized
    // from the pattern, so there is room for all its groups.
    WholeText(const RegexPattern& pattern, const std::string& text)
        : pattern_(pattern),
          text_(text),
          data_(pcre2_match_data_create_from_pattern(pattern.Code(), nullptr)) {}
    ~WholeText() { pcre2_match_data_free(data_); }

    // The match from `from` with the library's own options, as (start, end), or nothing.
    std::optional<std::pair<std::size_t, std::size_t>> Match(std::size_t from, uint32_t options) {
        // The start goes in as an offset, not as a shifted pointer, so lookbehinds, \b and ^ still
        // see the text before it.
        const int rc = pcre2_match(pattern_.Code(), reinterpret_cast<PCRE2_SPTR>(text_.data()),
                                   text_.size(), from, options, data_, nullptr);
        if (rc < 0) {
            return std::nullopt;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        return std::make_pair(ovector[0], ovector[1]);
    }

    // Find and find next from the start: each search begins where the last match ended and does
    // not take an empty match there.
    Spans Walk() {
        Spans found;
        // The end itself is a valid start, or a `$` there would be missed. Refusing an empty match
        // at `from` keeps the loop moving: x* over "axxb" gives {1, 3}, then {4, 4} from 3, then
        // nothing from 4.
        for (std::size_t from = 0; from <= text_.size();) {
            const auto match = Match(from, PCRE2_NOTEMPTY_ATSTART);
            if (!match) {
                break;
            }
            found.push_back(*match);
            from = match->second;
        }
        return found;
    }

    // Searching up from the end: the matches of the walk down, last first; each the last that
    // ends at or before where the previous one began (an empty one there excepted).
    Spans WalkUp() {
        const Spans starts = Walk();
        Spans found;
        std::size_t before = text_.size();
        while (true) {
            // Without the second condition an empty match at `before` would be chosen again
            // forever. For x* over "axxb" the walk down has {1, 3} and {4, 4}; going up from 4
            // skips {4, 4}, takes {1, 3} and ends at 1.
            const auto best = std::find_if(starts.rbegin(), starts.rend(), [&](const auto& m) {
                return m.second <= before && !(m.first == before && m.second == before);
            });
            if (best == starts.rend()) {
                return found;
            }
            found.push_back(*best);
            before = best->first;
        }
    }

    // The library's own global substitution, groups that took no part (or do not exist) empty.
    std::pair<std::string, int> Substitute(const std::string& replacement) {
        std::string out(text_.size() * 4 + 256, '\0');
        PCRE2_SIZE length = out.size();
        // Many patterns in the table have no group, yet the template uses $1. UNKNOWN_UNSET makes
        // such a group count as unset, and UNSET_EMPTY then writes nothing for it instead of
        // failing.
        const int count = pcre2_substitute(
            pattern_.Code(), reinterpret_cast<PCRE2_SPTR>(text_.data()), text_.size(), 0,
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_UNSET_EMPTY | PCRE2_SUBSTITUTE_UNKNOWN_UNSET,
            nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
            reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        // `length` went in as the capacity and comes back as the size of the result, but after an
        // error it is no such size, so the text is emptied instead.
        out.resize(count < 0 ? 0 : length);
        return {out, count};
    }

private:
    const RegexPattern& pattern_;
    const std::string& text_;
    pcre2_match_data* data_;
};

// The same walk as the reference's, through one scanner that is kept for all its searches.
Spans Walk(const RegexPattern& pattern, const ChunkedText& text) {
    Spans found;
    RegexScanner scanner(pattern, text);
    for (std::size_t from = 0; from <= text.length;) {
        const auto match = scanner.Find(from, {.not_empty_at_start = true});
        if (!match) {
            break;
        }
        found.emplace_back(match->Start(), match->End());
        from = match->End();
    }
    return found;
}

// Ends only when nothing is found, so it relies on the search not returning an empty match at
// `before`.
Spans WalkUp(const RegexPattern& pattern, const ChunkedText& text) {
    Spans found;
    std::size_t before = text.length;
    while (const auto match = FindBackward(pattern, text, before)) {
        found.emplace_back(match->Start(), match->End());
        before = match->Start();
    }
    return found;
}

struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    RegexOptions options;
    // Pairs of start and end, the end not included.
    Spans found;  // the walk from the start
};

// The lines lie at 0-4, 6-9, 11-11 (empty) and 13-16, with a CR LF between neighbours.
const std::string kLines = Win("один\r\nдва\r\n\r\nтри");
const std::string kWords = Win("Привет, мир! Ёлка_1 и ёж. ЩИ да каша");

std::vector<Case> Cases() {
    const RegexOptions folded{};
    const RegexOptions exact{.match_case = true};
    // Several rows matter because of where a window can cut them. The match of 213 bytes (7 + 200
    // + 6) is longer than the three small windows, and the lookbehind needs letters before the
    // place where its match starts.
    return {
        {"\\w takes Russian letters, Ё, digits and _",
         kWords,
         "\\w+",
         folded,
         {{0, 6}, {8, 11}, {13, 19}, {20, 21}, {22, 24}, {26, 28}, {29, 31}, {32, 36}}},
        {"[[:alpha:]] is letters only",
         kWords,
         "[[:alpha:]]+",
         folded,
         {{0, 6}, {8, 11}, {13, 17}, {20, 21}, {22, 24}, {26, 28}, {29, 31}, {32, 36}}},
        {"[[:upper:]][[:lower:]]+ with match case",
         kWords,
         "[[:upper:]][[:lower:]]+",
         exact,
         {{0, 6}, {13, 17}}},
        {"\\b around Cyrillic words", kWords, Win("\\bи\\b"), folded, {{20, 21}}},
        {"\\B inside a Cyrillic word", kWords, Win("\\Bри"), folded, {{1, 3}}},
        {"caseless: ёлка finds Ёлка, not елка",
         Win("ЁЛКА Ёлка елка"),
         Win("ёлка"),
         folded,
         {{0, 4}, {5, 9}}},
        {"match case: ёлка finds nothing", Win("ЁЛКА Ёлка елка"), Win("ёлка"), exact, {}},
        {"caseless class range А-Я with Ё", Win("ъЁя"), Win("[А-ЯЁ]+"), folded, {{0, 3}}},
        {"^ and $ at every CR LF", kLines, "^\\w*$", folded, {{0, 4}, {6, 9}, {11, 11}, {13, 16}}},
        {"$ stands before CR, not between CR and LF",
         kLines,
         "$",
         folded,
         {{4, 4}, {9, 9}, {11, 11}, {16, 16}}},
        {". stops at CR and LF", kLines, ".+", folded, {{0, 4}, {6, 9}, {13, 16}}},
        {"\\r\\n is two characters", kLines, "\\r\\n", folded, {{4, 6}, {9, 11}, {11, 13}}},
        {"\\A and \\z are the document's ends",
         kLines,
         "\\A\\w+|\\w+\\z",
         folded,
         {{0, 4}, {13, 16}}},
        {"x* matches empty everywhere and moves on", "axxb", "x*", folded, {{1, 3}, {4, 4}}},
        {"an empty lookahead", Win("мама"), Win("(?=а)"), folded, {{1, 1}, {3, 3}}},
        {"a lookbehind that reaches back",
         Win("привет пока привал"),
         Win("(?<=при)в\\w+"),
         folded,
         {{3, 6}, {15, 18}}},
        {"a backreference", Win("аа бб вг"), "(\\w)\\1", folded, {{0, 2}, {3, 5}}},
        {"a long match over many pieces",
         Win("начало ") + std::string(200, 'x') + Win(" конец"),
         Win("начало.*конец"),
         folded,
         {{0, 213}}},
        {"greedy up to the last piece", "a1a2a3a", "a.*a", folded, {{0, 7}}},
        // Searching up once took the last letter of each word: a tail of a longer match.
        {"words, down and up alike",
         Win("мы вместе пришли"),
         "\\w+",
         folded,
         {{0, 2}, {3, 9}, {10, 16}}},
        {"a partial match that fails goes on after it", "abcabd", "abd", folded, {{3, 6}}},
        {"whole word: cat, not cats", "cats cat", "cat", {.whole_word = true}, {{5, 8}}},
        {"whole word with Cyrillic letters",
         Win("котик кот"),
         Win("кот"),
         {.whole_word = true},
         {{6, 9}}},
    };
}

TEST(RegexSearch, WindowsAndPiecesFindWhatTheWholeTextFinds) {
    for (const Case& c : Cases()) {
        // Small windows put a boundary inside most matches, where a search could stop short or
        // report a tail. Results must not depend on the window.
        for (const std::size_t window :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, RegexPattern::kDefaultWindow}) {
            const RegexPattern pattern(c.pattern, c.options, window);
            WholeText whole(pattern, c.text);
            // Checks the table against the library first, so a wrong expectation is told apart
            // from a fault of the windowed search.
            EXPECT_EQ(whole.Walk(), c.found) << c.name;
            const Spans up = whole.WalkUp();
            // The template shows the whole match, the first group and an escaped dollar: (\w)\1
            // over "аа бб вг" gives "<аа|а>$ <бб|б>$ вг" and a count of 2.
            const auto [substituted, count] = whole.Substitute("<$0|$1>$$");
            // The last size exceeds the text, which then comes as a single piece.
            for (const std::size_t piece :
                 {std::size_t{1}, std::size_t{7}, std::size_t{64}, c.text.size() + 1}) {
                SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window) +
                             ", pieces of " + std::to_string(piece));
                const ChunkedText text = Pieces(c.text, piece);
                EXPECT_EQ(Walk(pattern, text), c.found);
                EXPECT_EQ(WalkUp(pattern, text), up);
                const transform::Replaced replaced = ReplaceAll(pattern, text, "<$0|$1>$$");
                EXPECT_EQ(replaced.text, substituted);
                // A negative error code from the library would become a huge number here and fail
                // the comparison.
                EXPECT_EQ(replaced.count, static_cast<std::size_t>(count));
            }
        }
    }
}

TEST(RegexSearch, ReplacementTakesGroupsAndDollars) {
    struct Replacement {
        const char* name;
        std::string text;
        std::string pattern;
        std::string replacement;
        std::string result;
        std::size_t count;
    };
    // Results are written out by hand. In "$$$0 $" the first two signs make a dollar, $0 is the
    // digit and the last sign stays, so "5" becomes "$5 $". For x* over "a\r\nb" the empty matches
    // are at 0, 1, 3 and 4; none falls at 2, between CR and LF.
    const Replacement cases[] = {
        {"groups swapped", Win("Иванов Пётр, Петров Иван"), "(\\w+) (\\w+)", "$2 $1",
         Win("Пётр Иванов, Иван Петров"), 2},
        {"$0 is the whole match", "a1 b2", "\\d", "[$0]", "a[1] b[2]", 2},
        {"$$ is a dollar, a lone $ stays", "5 7", "\\d", "$$$0 $", "$5 $ $7 $", 2},
        {"a group that took no part is empty", "ab", "(x)?(b)", "<$1$2>", "a<b>", 1},
        {"a group the pattern lacks is empty", "ab", "b", "<$7>", "a<>", 1},
        {"$1 then a digit", "ab", "(b)", "$10", "ab0", 1},
        {"replacing empty matches, a CR LF being one character", "a\r\nb", "x*", "-", "-a-\r\n-b-",
         4},
        {"one replacement per line start", Win("раз\r\nдва"), "^", "> ", Win("> раз\r\n> два"), 2},
        {"nothing found", "abc", "z", "-", "abc", 0},
    };
    for (const Replacement& c : cases) {
        // A window of 3 over pieces of 2 makes even these short texts cross boundaries.
        const RegexPattern pattern(c.pattern, {}, 3);
        const transform::Replaced replaced = ReplaceAll(pattern, Pieces(c.text, 2), c.replacement);
        EXPECT_EQ(replaced.text, c.result) << c.name;
        EXPECT_EQ(replaced.count, c.count) << c.name;
    }
}

TEST(RegexSearch, BadPatternsReportTheLibrarysMessageAndWhere) {
    struct Bad {
        const char* name;
        std::string pattern;
        RegexOptions options;
        std::string message;  // what the message begins with
        // Counted in the pattern as typed, even if it was rewritten before compiling. "её)"
        // becomes "[её][ёе])", where the parenthesis is at 8, but the error must say 2.
        std::size_t offset;
    };
    const Bad cases[] = {
        {"an unclosed group", "a(b", {}, "missing closing parenthesis", 3},
        {"a closing parenthesis alone", "a)b", {}, "unmatched closing parenthesis", 1},
        {"an unclosed class", Win("[а-"), {}, "missing terminating ]", 3},
        {"a quantifier with nothing before it", "*a", {}, "quantifier does not follow", 0},
        {"numbers out of order", "x{2,1}", {}, "numbers out of order", 5},
        {"UTF-8 is not for this document", "(*UTF)a", {}, "using UTF is disabled", 6},
        {"with ё = е the place is where the user wrote it",
         Win("её)"),
         {.yo_equals_ye = true},
         "unmatched closing parenthesis",
         2},
        {"with whole word the place is in the user's pattern",
         "ab)",
         {.whole_word = true},
         "unmatched closing parenthesis",
         2},
    };
    for (const Bad& c : cases) {
        // The constructor compiles the pattern, so the failure line is reached only if a bad
        // pattern was accepted.
        try {
            const RegexPattern pattern(c.pattern, c.options);
            ADD_FAILURE() << c.name << ": compiled";
        } catch (const PatternError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message)
                << c.name << ": " << error.what();
            EXPECT_EQ(error.Offset(), c.offset) << c.name;
        }
    }
}

// A pattern the library gives up on is an error, not a search that found nothing.
TEST(RegexSearch, AMatchTheLibraryGivesUpOnThrows) {
    // The nested repeats can split 40 letters in exponentially many ways, and the "c" makes each
    // one fail, so the library hits its match limit. The final "b" is needed: without one in the
    // text, the library could rule out a match at once.
    const std::string text = std::string(40, 'a') + "cb";
    const RegexPattern pattern("(a+)+b", {});
    RegexScanner scanner(pattern, Pieces(text, 64));
    EXPECT_THROW(scanner.Find(0), std::runtime_error);
}

}  // namespace
