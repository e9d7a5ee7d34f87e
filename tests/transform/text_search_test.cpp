/*
 * Tests search and replacement over a text that arrives in pieces. Pieces cuts a string into
 * chunks, and the Reference functions work out the answer slowly on the whole string, all resting
 * on ReferenceMatchAt. Tables of named cases state the rules with fixed answers, and random rounds
 * then compare the real functions with the reference for several piece sizes. The remaining tests
 * cover a long backward search and the count of replacements.
 */
#include "transform/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "transform/letter_case.h"

namespace {

using namespace transform;

// The text cut into pieces of `piece` bytes (the last one shorter), as a piece table hands it out.
ChunkedText Pieces(const std::string& text, std::size_t piece) {
    // The string is captured by reference, so it must outlive the ChunkedText.
    return {[&text, piece](std::size_t offset) {
                // The end of the piece that holds the offset: with pieces of 3, offset 4 gives (4
                // / 3 + 1) * 3 = 6, so bytes 4 and 5 come back. At the end of the text the view is
                // empty.
                const std::size_t end = std::min(text.size(), (offset / piece + 1) * piece);
                return std::string_view(text).substr(offset, end - offset);
            },
            text.size()};
}

// The plain reading of the rules: lower-case copies, std::string::find, and a look at the bytes
// on either side.
bool IsWordByte(char c) {
    // Cast before indexing, since a plain char may be negative for bytes from 0x80 up. A byte that
    // either map changes counts as a letter.
    const auto b = static_cast<unsigned char>(c);
    return LowerCaseMap()[b] != b || UpperCaseMap()[b] != b || (c >= '0' && c <= '9') || c == '_';
}

std::string Folded(std::string text, SearchOptions options) {
    if (!options.match_case) {
        text = ToLowerCase(text);
    }
    // Both cases are replaced because with match_case the capitals are still there: Ё then equals
    // Е but not е. The replacements are byte for byte, so lengths do not change.
    if (options.yo_equals_ye) {
        std::replace(text.begin(), text.end(), '\xB8', '\xE5');  // ё, е
        std::replace(text.begin(), text.end(), '\xA8', '\xC5');  // Ё, Е
    }
    return text;
}

bool ReferenceMatchAt(const std::string& text, std::size_t at, const std::string& needle,
                      SearchOptions options) {
    // Must come before substr, which throws when the offset is past the end; the random test
    // passes offsets up to size + 1.
    if (needle.empty() || at + needle.size() > text.size()) {
        return false;
    }
    if (Folded(text.substr(at, needle.size()), options) != Folded(needle, options)) {
        return false;
    }
    if (!options.whole_word) {
        return true;
    }
    const std::size_t end = at + needle.size();
    // The edges of the text count as word bounds, and only the bytes next to the occurrence are
    // examined.
    return (at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]));
}

std::size_t ReferenceForward(const std::string& text, std::size_t from, const std::string& needle,
                             SearchOptions options) {
    for (std::size_t at = from; at < text.size(); ++at) {
        if (ReferenceMatchAt(text, at, needle, options)) {
            return at;
        }
    }
    return kNotFound;
}

std::size_t ReferenceBackward(const std::string& text, std::size_t before,
                              const std::string& needle, SearchOptions options) {
    // The test reads the offset before lowering it, so the body sees min - 1 down to 0 and the
    // unsigned wrap comes only after the last round.
    for (std::size_t at = std::min(before, text.size()); at-- > 0;) {
        // The whole occurrence must lie before the limit, not just its first byte.
        if (at + needle.size() <= before && ReferenceMatchAt(text, at, needle, options)) {
            return at;
        }
    }
    return kNotFound;
}

std::string ReferenceReplace(const std::string& text, const std::string& needle,
                             const std::string& replacement, SearchOptions options) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // Matching looks at the original text, so a replacement already written cannot affect a
        // word bound. Stepping over the whole needle rules out overlaps; an empty needle does not
        // match, so the text is copied unchanged.
        if (ReferenceMatchAt(text, at, needle, options)) {
            out += replacement;
            at += needle.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

TEST(TextSearch, NamedCases) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t from;
        std::string needle;
        SearchOptions options;
        std::size_t found;
    };
    const std::string privet_upper = "\xCF\xD0\xC8\xC2\xC5\xD2";  // ПРИВЕТ
    const std::string privet_lower = "\xEF\xF0\xE8\xE2\xE5\xF2";  // привет
    // Options are listed as match case, whole word, ё equal to е. In the case with match case and
    // ё = е, the needle ё becomes е, and the Ё at offset 0 becomes Е, so the answer is 1.
    const Case cases[] = {
        {"ПРИВЕТ found by привет", "x " + privet_upper, 0, privet_lower, {}, 2},
        {"ПРИВЕТ not found by привет with match case",
         "x " + privet_upper,
         0,
         privet_lower,
         {true, false},
         kNotFound},
        {"Ё and ё are one letter", "\xB8\xEB\xEA\xE0", 0, "\xA8\xCB", {}, 0},
        {"ё is not е unless asked", "\xE5\xF9\xB8", 0, "\xE5\xF9\xE5", {}, kNotFound},
        {"ё = е: ещё found by еще", "x \xE5\xF9\xB8", 0, "\xE5\xF9\xE5", {false, false, true}, 2},
        {"ё = е: Ё found by е", "\xA8", 0, "\xE5", {false, false, true}, 0},
        {"ё = е with match case: Ё is not е", "\xA8\xE5", 0, "\xB8", {true, false, true}, 1},
        {"Latin case folds", "Hello", 0, "hELLO", {}, 0},
        {"match case is byte for byte", "hello Hello", 0, "Hello", {true, false}, 6},
        {"from an offset inside an occurrence", "abab", 1, "ab", {}, 2},
        {"nothing before from", "ab ab", 3, "ab", {}, 3},
        {"across a line break", "one\r\ntwo", 0, "e\r\nt", {}, 2},
        {"empty needle", "abc", 0, "", {}, kNotFound},
        {"empty text", "", 0, "a", {}, kNotFound},
        {"from past the end", "abc", 4, "a", {}, kNotFound},
        {"needle longer than text", "ab", 0, "abc", {}, kNotFound},
        {"whole word skips a part of a word", "cats cat", 0, "cat", {false, true}, 5},
        {"whole word: Cyrillic letters bound a word",
         "\xEA\xEE\xF2 cat\xE0 cat",
         0,
         "cat",
         {false, true},
         9},
        {"whole word: digits and _ bound a word", "cat1 _cat cat.", 0, "cat", {false, true}, 10},
        {"whole word at both ends", "cat", 0, "cat", {false, true}, 0},
    };
    for (const Case& c : cases) {
        // Pieces of 1 put a boundary between every two bytes, while 64 holds any text of this
        // table whole.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
            EXPECT_EQ(FindForward(Pieces(c.text, piece), c.from, c.needle, c.options), c.found)
                << c.name << ", pieces of " << piece;
        }
    }
}

// Random texts over an alphabet of letters in both cases, word bounds and line breaks, searched
// whole and in pieces of several sizes, so that occurrences straddle every kind of boundary and
// the vector scan meets its tails.
TEST(TextSearch, AgreesWithThePlainReadingInEveryPieceSize) {
    // Split before bB because those letters would be read as further hex digits of \xE5. The order
    // matters: the first six signs are the ones needles are made of.
    const std::string alphabet =
        "aA\xA8\xB8\xC5\xE5"
        "bB \xC0\xE0_1\r\n";
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(1251);
    const auto pick = [&](std::size_t n) {
        // Gives 0 to n - 1; n must not be zero, or n - 1 would wrap.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 400; ++round) {
        std::string text(pick(120), ' ');
        for (char& c : text) {
            // The 15 signs are cut to the first 15, 7 or 5 in turn; the fewer there are, the more
            // often a needle occurs.
            c = alphabet[pick(alphabet.size() / (round % 3 + 1))];
        }
        std::string needle(pick(4) + 1, ' ');
        for (char& c : needle) {
            c = alphabet[pick(6)];
        }
        // Eight rounds in a row go through all eight combinations of options. As 8 and 3 share no
        // factor, 24 rounds pair each combination with each alphabet size.
        const SearchOptions options{round % 2 == 0, round % 4 >= 2, round % 8 >= 4};
        // Ranges from 0 to size + 1, so starts at the end and past it are tried too.
        const std::size_t from = pick(text.size() + 2);
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{1} << 20}) {
            const ChunkedText chunks = Pieces(text, piece);
            SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(FindForward(chunks, from, needle, options),
                      ReferenceForward(text, from, needle, options));
            EXPECT_EQ(FindBackward(chunks, from, needle, options),
                      ReferenceBackward(text, from, needle, options));
            EXPECT_EQ(MatchesAt(chunks, from, needle, options),
                      ReferenceMatchAt(text, from, needle, options));
            EXPECT_EQ(ReplaceAll(chunks, needle, "<\xC0>", options).text,
                      ReferenceReplace(text, needle, "<\xC0>", options));
        }
    }
}

TEST(TextSearch, BackwardSearchCrossesItsWindows) {
    std::string text(3 << 20, 'x');
    text.replace(5, 3, "abc");
    // The only occurrence lies near the start, so the search has to go back through almost 3 MiB
    // in pieces of 4096.
    EXPECT_EQ(FindBackward(Pieces(text, 4096), text.size(), "ABC", {}), 5u);
    // The occurrence takes bytes 5 to 7 and ends at 8, past the limit of 7.
    EXPECT_EQ(FindBackward(Pieces(text, 4096), 7, "abc", {}), kNotFound);
}

TEST(TextSearch, ReplaceAllTakesOccurrencesWithoutOverlap) {
    struct Case {
        const char* name;
        std::string text;
        std::string needle;
        std::string replacement;
        SearchOptions options;
        std::string result;
        std::size_t count;
    };
    // In "aaaaa" the matches are at 0 and 2, and the fifth a is left over: "bba", count 2.
    const Case cases[] = {
        {"aa in aaaaa", "aaaaa", "aa", "b", {}, "bba", 2},
        {"longer replacement", "a-a", "a", "\xC0\xC1\xC2", {}, "\xC0\xC1\xC2-\xC0\xC1\xC2", 2},
        {"to nothing", "a b a", "a", "", {}, " b ", 2},
        {"case folded", "Ab aB", "ab", "x", {}, "x x", 2},
        {"match case", "Ab ab", "ab", "x", {true, false}, "Ab x", 1},
        {"whole word", "ab abc ab", "ab", "x", {false, true}, "x abc x", 2},
        {"none", "abc", "z", "x", {}, "abc", 0},
        {"empty needle", "abc", "", "x", {}, "abc", 0},
    };
    for (const Case& c : cases) {
        // Pieces of 2 split some occurrences: in "Ab aB" the second one takes bytes 3 and 4, which
        // lie in different pieces.
        const Replaced replaced = ReplaceAll(Pieces(c.text, 2), c.needle, c.replacement, c.options);
        EXPECT_EQ(replaced.text, c.result) << c.name;
        EXPECT_EQ(replaced.count, c.count) << c.name;
    }
}

}  // namespace
