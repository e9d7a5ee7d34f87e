#include "search/regex_search.h"

#include <algorithm>

#include "search/character_tables.h"
#include "search/yo_pattern.h"

namespace search {
namespace {

// Searching up looks at the text in windows of this many starts, nearest first, so that it ends
// as soon as it finds a match.
constexpr std::size_t kBackwardWindow = std::size_t{1} << 20;

// The longest window a search that finds nothing grows to.
constexpr std::size_t kMaxWindow = std::size_t{4} << 20;

// Deep patterns over long lines need more than the JIT's default 32 KiB of stack.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;

std::string ErrorMessage(int code) {
    PCRE2_UCHAR text[256];
    const int length = pcre2_get_error_message(code, text, sizeof text);
    return length < 0
               ? "error " + std::to_string(code)
               : std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// The bytes of the document from `start` to `end`.
void AppendRange(const transform::ChunkedText& text, std::size_t start, std::size_t end,
                 std::string& out) {
    while (start < end) {
        const std::string_view chunk = text.chunk_at(start);
        const std::size_t n = std::min(chunk.size(), end - start);
        out.append(chunk.data(), n);
        start += n;
    }
}

// A guess at how far before a start a match may look: the longest lookbehind once for every
// group that could nest it, and two characters for "^" after CR LF and for \b.
std::size_t ContextOf(const pcre2_code* code, std::string_view pattern) {
    uint32_t lookbehind = 0;
    pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &lookbehind);
    const auto groups = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '('));
    return std::max<std::size_t>(2, (lookbehind + 1) * (groups + 1));
}

}  // namespace

RegexPattern::RegexPattern(std::string_view pattern, RegexOptions options, std::size_t window)
    : window_(std::max<std::size_t>(window, 1)) {
    YoPattern rewritten;
    if (options.yo_equals_ye) {
        rewritten = YoEqualsYePattern(pattern);
    } else {
        rewritten.pattern.assign(pattern);
    }
    const std::string& source = rewritten.pattern;

    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    pcre2_set_character_tables(compile_context, Cp1251CharacterTables().data());
    // A line ends at CR LF and nothing else, as in the document's buffer.
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_CRLF);
    if (options.whole_word) {
        pcre2_set_compile_extra_options(compile_context, PCRE2_EXTRA_MATCH_WORD);
    }
    // The document is bytes of one code page: a pattern that asks for UTF-8 cannot match it.
    uint32_t flags = PCRE2_MULTILINE | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    if (!options.match_case) {
        flags |= PCRE2_CASELESS;
    }
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), flags, &error,
                          &error_offset, compile_context);
    pcre2_compile_context_free(compile_context);
    if (code_ == nullptr) {
        std::size_t offset = std::min<std::size_t>(error_offset, source.size());
        if (options.yo_equals_ye) {
            offset = offset < rewritten.origin.size() ? rewritten.origin[offset] : pattern.size();
        }
        throw PatternError(ErrorMessage(error), offset);
    }
    // Without a JIT the library interprets the pattern: slower, the same matches.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
    match_context_ = pcre2_match_context_create(nullptr);
    jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    pcre2_jit_stack_assign(match_context_, nullptr, jit_stack_);
    context_ = ContextOf(code_, source);
}

RegexPattern::~RegexPattern() {
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(match_context_);
    pcre2_code_free(code_);
}

RegexScanner::RegexScanner(const RegexPattern& pattern, const transform::ChunkedText& text)
    : pattern_(pattern),
      text_(text),
      match_data_(pcre2_match_data_create_from_pattern(pattern.Code(), nullptr)) {}

RegexScanner::~RegexScanner() {
    pcre2_match_data_free(match_data_);
}

bool RegexScanner::Load(std::size_t begin, std::size_t need, std::size_t want, bool whole_piece) {
    need = std::min(need, text_.length);
    if (loaded_ && subject_begin_ <= begin && subject_begin_ + subject_.size() >= need) {
        return false;
    }
    loaded_ = true;
    subject_begin_ = begin;
    const std::string_view piece = text_.chunk_at(begin);
    if (begin + piece.size() >= need) {
        subject_ = whole_piece ? piece : piece.substr(0, std::max(want, need) - begin);
        return false;
    }
    buffer_.clear();
    AppendRange(text_, begin, std::min(std::max(want, need), text_.length), buffer_);
    subject_ = buffer_;
    return true;
}

std::optional<RegexMatch> RegexScanner::Find(std::size_t from, MatchFrom how,
                                             std::size_t last_start) {
    const std::size_t length = text_.length;
    if (from > length || from > last_start) {
        return std::nullopt;
    }
    const bool bounded = last_start != kUnset;
    std::size_t pos = from;
    // The subject must reach past `need`. Where one piece holds it, the piece is the subject as it
    // lies; else a window is copied up to `want`, which a window without a match doubles, so that
    // a text of short pieces costs few copies.
    std::size_t need = pos + 1;
    std::size_t window = pattern_.Window();
    std::size_t want = pos + window;
    while (true) {
        const std::size_t begin = pos - std::min(pos, pattern_.Context());
        if (bounded) {
            // One subject for all the starts up to the bound, for the searches that follow.
            want = std::max(want, last_start + pattern_.Window());
        }
        const bool copied = Load(begin, need, want, !bounded);
        const std::size_t subject_end = subject_begin_ + subject_.size();
        uint32_t options = 0;
        if (subject_begin_ > 0) {
            options |= PCRE2_NOTBOL;
        }
        if (subject_end < length) {
            options |= PCRE2_PARTIAL_HARD;
        }
        if (how.anchored) {
            options |= PCRE2_ANCHORED;
        }
        if (how.not_empty_at_start && pos == from) {
            options |= PCRE2_NOTEMPTY_ATSTART;
        }
        const char* data = subject_.empty() ? "" : subject_.data();
        const int rc =
            pcre2_match(pattern_.Code(), reinterpret_cast<PCRE2_SPTR>(data), subject_.size(),
                        pos - subject_begin_, options, match_data_, pattern_.MatchContext());
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_);
        if (rc >= 0) {
            RegexMatch match;
            const uint32_t pairs =
                std::min<uint32_t>(pcre2_get_ovector_count(match_data_), match.groups.size());
            for (uint32_t i = 0; i < pairs; ++i) {
                if (ovector[2 * i] != PCRE2_UNSET && (rc == 0 || static_cast<int>(i) < rc)) {
                    match.groups[i] = {subject_begin_ + ovector[2 * i],
                                       subject_begin_ + ovector[2 * i + 1]};
                }
            }
            if (match.Start() > last_start) {
                return std::nullopt;
            }
            return match;
        }
        if (rc == PCRE2_ERROR_PARTIAL) {
            const std::size_t partial = std::max(pos, subject_begin_ + ovector[0]);
            if (partial > last_start) {
                return std::nullopt;
            }
            // Again from where the partial match began, over at least twice as much.
            pos = partial;
            need = subject_end + 1;
            want = partial + std::max(2 * (subject_end - partial), window);
            continue;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (subject_end >= length || how.anchored || subject_end > last_start) {
                return std::nullopt;
            }
            pos = subject_end;
            need = pos + 1;
            window = copied ? std::min(2 * window, std::max(kMaxWindow, pattern_.Window()))
                            : pattern_.Window();
            want = pos + window;
            continue;
        }
        throw std::runtime_error(ErrorMessage(rc));
    }
}

std::optional<RegexMatch> FindBackward(const RegexPattern& pattern,
                                       const transform::ChunkedText& text, std::size_t before) {
    before = std::min(before, text.length);
    RegexScanner scanner(pattern, text);
    std::size_t last_start = before;
    while (true) {
        const std::size_t first_start =
            last_start + 1 > kBackwardWindow ? last_start + 1 - kBackwardWindow : 0;
        std::optional<RegexMatch> found;
        // Walked as a search down walks, each search from where the last match ended: a match
        // is never a tail of a longer one.
        for (std::size_t start = first_start; start <= last_start;) {
            const std::optional<RegexMatch> match =
                scanner.Find(start, {.not_empty_at_start = true}, last_start);
            if (!match || match->End() > before) {
                break;
            }
            if (!(match->Empty() && match->Start() == before)) {
                found = match;
            }
            start = match->End();
        }
        if (found || first_start == 0) {
            return found;
        }
        last_start = first_start - 1;
    }
}

namespace {

// The replacement for a match, its groups read through `append_range(start, end, out)`.
template <class AppendRange>
void Expand(std::string_view replacement, const RegexMatch& match, std::string& out,
            AppendRange&& append_range) {
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c == '$' && next == '$') {
            out.push_back('$');
            ++i;
        } else if (c == '$' && next >= '0' && next <= '9') {
            const Span& group = match.groups[static_cast<std::size_t>(next - '0')];
            if (group.start != kUnset) {
                append_range(group.start, group.end, out);
            }
            ++i;
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

void RegexScanner::AppendText(std::size_t start, std::size_t end, std::string& out) const {
    if (loaded_ && start >= subject_begin_ && end <= subject_begin_ + subject_.size()) {
        out.append(subject_.substr(start - subject_begin_, end - start));
    } else {
        AppendRange(text_, start, end, out);
    }
}

std::string ExpandReplacement(std::string_view replacement, const transform::ChunkedText& text,
                              const RegexMatch& match) {
    std::string out;
    Expand(replacement, match, out, [&text](std::size_t start, std::size_t end, std::string& to) {
        AppendRange(text, start, end, to);
    });
    return out;
}

transform::Replaced ReplaceAll(const RegexPattern& pattern, const transform::ChunkedText& text,
                               std::string_view replacement) {
    transform::Replaced out;
    out.text.reserve(text.length);
    RegexScanner scanner(pattern, text);
    std::size_t copied = 0;  // the document is in `out` up to here
    std::size_t pos = 0;
    bool after_empty = false;
    while (pos <= text.length) {
        const std::optional<RegexMatch> match =
            after_empty ? scanner.Find(pos, {.anchored = true, .not_empty_at_start = true})
                        : scanner.Find(pos);
        if (!match) {
            if (!after_empty || pos == text.length) {
                break;
            }
            // One character on; a CR LF is one line break.
            std::string two;
            scanner.AppendText(pos, std::min(pos + 2, text.length), two);
            pos += two == "\r\n" ? 2 : 1;
            after_empty = false;
            continue;
        }
        scanner.AppendText(copied, match->Start(), out.text);
        Expand(replacement, *match, out.text,
               [&scanner](std::size_t start, std::size_t end, std::string& to) {
                   scanner.AppendText(start, end, to);
               });
        ++out.count;
        copied = std::max(copied, match->End());
        pos = match->End();
        after_empty = match->Empty();
    }
    AppendRange(text, copied, text.length, out.text);
    return out;
}

}  // namespace search
