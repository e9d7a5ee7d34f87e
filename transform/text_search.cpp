/*
 * Searches and replaces in a document that is read piece by piece through chunk_at, without
 * joining the pieces. Every public function builds a Matcher, which folds the needle once and then
 * scans a range of starts from left to right. For each start the scan filters by the needle's
 * first and last byte, compares the full needle and then checks the word borders. The callback
 * given to Scan decides whether to stop or where to go on, and that alone makes the difference
 * between first match, last match and replacing without overlaps.
 */
#include "transform/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "transform/letter_case.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transform {
namespace {

// A backward search looks at the text in windows of this many starts, nearest first, so that it
// ends as soon as it finds an occurrence.
constexpr std::size_t kBackwardWindow = std::size_t{1} << 20;

using ByteSet = std::array<bool, 256>;

// Word bytes: the letters (whatever the case maps change), the digits and "_".
const ByteSet& WordBytes() {
    // Built on the first call and shared by all later searches.
    static const ByteSet set = [] {
        ByteSet bytes{};
        for (int b = 0; b < 256; ++b) {
            bytes[b] = LowerCaseMap()[b] != b || UpperCaseMap()[b] != b || (b >= '0' && b <= '9') ||
                       b == '_';
        }
        return bytes;
    }();
    return set;
}

unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// `map` followed by ё → е and Ё → Е.
ByteMap WithYoAsYe(ByteMap map) {
    for (unsigned char& b : map) {
        b = b == 0xB8 ? 0xE5 : b == 0xA8 ? 0xC5 : b;
    }
    return map;
}

// What both sides are compared through; nothing for byte for byte.
const ByteMap* FoldMap(SearchOptions options) {
    static const ByteMap yo_as_ye = WithYoAsYe(IdentityMap());
    // Lower-casing comes first, so Ё turns into ё and then into е, and all four letters compare
    // equal.
    static const ByteMap lower_yo_as_ye = WithYoAsYe(LowerCaseMap());
    if (options.match_case) {
        return options.yo_equals_ye ? &yo_as_ye : nullptr;
    }
    return options.yo_equals_ye ? &lower_yo_as_ye : &LowerCaseMap();
}

// Keeps a reference to the text, so the ChunkedText must outlive the Matcher. The needle is copied
// in folded form, and its own storage isn't used after construction.
class Matcher {
public:
    Matcher(const ChunkedText& text, std::string_view needle, SearchOptions options)
        : text_(text), fold_(FoldMap(options)), whole_word_(options.whole_word) {
        needle_.reserve(needle.size());
        for (const char c : needle) {
            needle_.push_back(static_cast<char>(Fold(Byte(c))));
        }
        if (!needle_.empty()) {
            // The operator is & and not && because both calls must run: each also fills a set that
            // Candidate reads, even when the vector scan is ruled out.
            vector_ = FormsOf(Byte(needle_.front()), first_, first_forms_) &
                      FormsOf(Byte(needle_.back()), last_, last_forms_);
        }
    }

    // Calls on_match(start, chunk, chunk_offset) for every occurrence that starts from `from` to
    // `last_start`, left to right; `chunk` holds the document from `chunk_offset` and the start.
    // on_match returns the offset where the search goes on, past `start`, or kNotFound to stop.
    template <class OnMatch>
    void Scan(std::size_t from, std::size_t last_start, OnMatch&& on_match) const {
        const std::size_t size = needle_.size();
        // Also keeps the subtraction below from wrapping around when the needle is longer than the
        // text.
        if (size == 0 || size > text_.length) {
            return;
        }
        // Callers pass kNotFound for "to the end". After this line `last_start` is a real offset
        // below the text's length, so chunk_at(pos) in the loop isn't empty and each round moves
        // on.
        last_start = std::min(last_start, text_.length - size);
        std::size_t pos = from;
        while (pos <= last_start) {
            const std::string_view chunk = text_.chunk_at(pos);
            // Counts the starts to try in this chunk. An occurrence may begin near the chunk's end
            // and run past it, so the needle's length isn't subtracted.
            const std::size_t limit = std::min(chunk.size(), last_start - pos + 1);
            std::size_t i = 0;
            std::size_t next = pos + limit;
            while ((i = Candidate(chunk, i, limit)) < limit) {
                const std::size_t start = pos + i;
                if (!Equal(chunk, i, start) || !Bounded(chunk, i, start)) {
                    ++i;
                    continue;
                }
                const std::size_t resume = on_match(start, chunk, pos);
                if (resume == kNotFound) {
                    return;
                }
                // The callback may jump beyond this chunk, for example after a replaced occurrence
                // that crosses its end. The outer loop then fetches the chunk at that offset.
                if (resume >= pos + limit) {
                    next = resume;
                    break;
                }
                i = resume - pos;
            }
            pos = next;
        }
    }

    std::size_t Size() const { return needle_.size(); }

private:
    unsigned char Fold(unsigned char b) const { return fold_ == nullptr ? b : (*fold_)[b]; }

    // The bytes that fold to `folded`. Returns whether they are at most two, which the vector
    // scan compares against.
    bool FormsOf(unsigned char folded, ByteSet& set, std::array<unsigned char, 2>& two) const {
        std::vector<unsigned char> forms;
        for (int b = 0; b < 256; ++b) {
            if (Fold(static_cast<unsigned char>(b)) == folded) {
                set[b] = true;
                forms.push_back(static_cast<unsigned char>(b));
            }
        }
        // There is at least one form, the needle's own byte, and a single form fills both places.
        // With more than two, the middle ones are missing here, so the result must be false: when
        // case is ignored and ё equals е, "е" has the four forms Е, е, Ё and ё.
        two = {forms.front(), forms.back()};
        return forms.size() <= 2;
    }

    // The first start from `i` below `limit` whose first byte, and last byte where the chunk holds
    // it, can begin and end an occurrence; `limit` when there is none.
    std::size_t Candidate(std::string_view chunk, std::size_t i, std::size_t limit) const {
        const char* p = chunk.data();
        const std::size_t last = needle_.size() - 1;
#if defined(__SSE2__)
        if (vector_) {
            const auto splat = [](unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); };
            const __m128i first_a = splat(first_forms_[0]);
            const __m128i first_b = splat(first_forms_[1]);
            const __m128i last_a = splat(last_forms_[0]);
            const __m128i last_b = splat(last_forms_[1]);
            // Tests 16 starts at a time. Both loads must stay inside the chunk: for a needle of 5
            // bytes `last` is 4, so at i = 0 the chunk needs 20 bytes.
            while (i + 16 <= limit && i + last + 16 <= chunk.size()) {
                const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i tail =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + last));
                const __m128i hit = _mm_and_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(head, first_a), _mm_cmpeq_epi8(head, first_b)),
                    _mm_or_si128(_mm_cmpeq_epi8(tail, last_a), _mm_cmpeq_epi8(tail, last_b)));
                const int mask = _mm_movemask_epi8(hit);
                if (mask != 0) {
                    // Bit k of the mask stands for start i + k, so the lowest set bit is the
                    // nearest candidate.
                    return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                }
                i += 16;
            }
        }
#endif
        // Finishes what the vector loop left, or does all the work when that loop can't run. If
        // the last byte lies beyond the chunk, the first byte alone makes a candidate and Equal
        // settles it.
        for (; i < limit; ++i) {
            if (first_[Byte(p[i])] && (i + last >= chunk.size() || last_[Byte(p[i + last])])) {
                return i;
            }
        }
        return limit;
    }

    bool EqualRun(const char* doc, const char* needle, std::size_t n) const {
        // With no map the bytes must be identical. Otherwise only the document's byte is folded
        // here, as the needle already is.
        if (fold_ == nullptr) {
            return std::memcmp(doc, needle, n) == 0;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if ((*fold_)[Byte(doc[k])] != Byte(needle[k])) {
                return false;
            }
        }
        return true;
    }

    // Whether the needle lies at `start`, which is `i` into `chunk`; an occurrence that runs past
    // the chunk goes on in the pieces after it.
    bool Equal(std::string_view chunk, std::size_t i, std::size_t start) const {
        std::string_view piece = chunk.substr(i);
        std::size_t done = 0;
        while (true) {
            // Compares as much as this piece holds. A needle of 4 bytes that starts on the last
            // byte of a piece is compared as 1 byte and then 3 from the next.
            const std::size_t n = std::min(piece.size(), needle_.size() - done);
            if (!EqualRun(piece.data(), needle_.data() + done, n)) {
                return false;
            }
            done += n;
            if (done == needle_.size()) {
                return true;
            }
            piece = text_.chunk_at(start + done);
            // An empty piece means the end of the text; without this return the loop would never
            // end.
            if (piece.empty()) {
                return false;
            }
        }
    }

    bool Bounded(std::string_view chunk, std::size_t i, std::size_t start) const {
        if (!whole_word_) {
            return true;
        }
        const ByteSet& word = WordBytes();
        if (start > 0) {
            // The chunk begins at the scan position, so the byte before its first one has to be
            // fetched from the text. The start of the text counts as a border, and so does its end
            // below.
            const char before = i > 0 ? chunk[i - 1] : text_.chunk_at(start - 1).front();
            if (word[Byte(before)]) {
                return false;
            }
        }
        const std::size_t end = start + needle_.size();
        if (end < text_.length) {
            const std::size_t after = i + needle_.size();
            const char next = after < chunk.size() ? chunk[after] : text_.chunk_at(end).front();
            if (word[Byte(next)]) {
                return false;
            }
        }
        return true;
    }

    // Not owned.
    const ChunkedText& text_;
    // Null means byte for byte. Otherwise it points to a map that lives as long as the program.
    const ByteMap* fold_;
    bool whole_word_;
    std::string needle_;  // folded
    // The unfolded document bytes that can begin an occurrence; `last_` holds those that can end
    // one.
    ByteSet first_{};
    ByteSet last_{};
    std::array<unsigned char, 2> first_forms_{};
    std::array<unsigned char, 2> last_forms_{};
    // True when both ends of the needle have at most two forms, so that the two arrays above are
    // complete.
    bool vector_ = false;
};

}  // namespace

std::size_t FindForward(const ChunkedText& text, std::size_t from, std::string_view needle,
                        SearchOptions options) {
    std::size_t found = kNotFound;
    // Returning kNotFound from the callback stops the scan at the first hit.
    Matcher(text, needle, options).Scan(from, kNotFound, [&](std::size_t start, auto, auto) {
        found = start;
        return kNotFound;
    });
    return found;
}

std::size_t FindBackward(const ChunkedText& text, std::size_t before, std::string_view needle,
                         SearchOptions options) {
    const Matcher matcher(text, needle, options);
    before = std::min(before, text.length);
    // Must come before the subtraction below, which would wrap around for a needle longer than the
    // part before `before`.
    if (needle.empty() || before < needle.size()) {
        return kNotFound;
    }
    std::size_t last_start = before - needle.size();
    while (true) {
        // For a last start of 3000000 the window runs from 1951425 to 3000000, and the next one
        // ends at 1951424. Windows limit the starts only, so an occurrence that crosses a border
        // between two windows is still found.
        const std::size_t first_start =
            last_start + 1 > kBackwardWindow ? last_start + 1 - kBackwardWindow : 0;
        std::size_t found = kNotFound;
        matcher.Scan(first_start, last_start, [&](std::size_t start, auto, auto) {
            found = start;
            // Going on by one byte keeps overlapping occurrences in play: for "aa" in "aaa" the
            // scan meets 0 and then 1, and 1 is the answer.
            return start + 1;
        });
        if (found != kNotFound || first_start == 0) {
            return found;
        }
        last_start = first_start - 1;
    }
}

bool MatchesAt(const ChunkedText& text, std::size_t at, std::string_view needle,
               SearchOptions options) {
    bool found = false;
    // The range holds a single start. If the needle doesn't fit between `at` and the end, the scan
    // has nothing to try and the result is false.
    Matcher(text, needle, options).Scan(at, at, [&](std::size_t, auto, auto) {
        found = true;
        return kNotFound;
    });
    return found;
}

Replaced ReplaceAll(const ChunkedText& text, std::string_view needle, std::string_view replacement,
                    SearchOptions options) {
    Replaced out;
    // Enough unless the replacements make the text longer, in which case the string grows.
    out.text.reserve(text.length);
    std::size_t copied = 0;  // the document is in `out` up to here
    const auto copy_up_to = [&](std::size_t end) {
        while (copied < end) {
            const std::string_view chunk = text.chunk_at(copied);
            const std::size_t n = std::min(chunk.size(), end - copied);
            out.text.append(chunk.data(), n);
            copied += n;
        }
    };
    const Matcher matcher(text, needle, options);
    matcher.Scan(0, kNotFound, [&](std::size_t start, std::string_view chunk, std::size_t pos) {
        // When the uncopied part begins inside the current chunk it is appended in one go.
        // Otherwise it began in an earlier piece, and copy_up_to fetches the pieces again.
        if (copied >= pos) {
            out.text.append(chunk.substr(copied - pos, start - copied));
        } else {
            copy_up_to(start);
        }
        out.text.append(replacement);
        ++out.count;
        copied = start + matcher.Size();
        // Resuming after the occurrence prevents overlaps: "aa" in "aaaa" is replaced at 0 and 2.
        return copied;
    });
    // Adds the rest after the last occurrence, or the whole text when nothing was found, as with
    // an empty needle.
    copy_up_to(text.length);
    return out;
}

}  // namespace transform
