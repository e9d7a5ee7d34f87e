#include "html/html_to_rtf.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void WriteHtmlRtf(std::string_view text, RtfSink& sink) {
    THTMLRTF engine;
    engine.SetText(text);
    engine.WriteRtf(sink);
}

std::string HtmlToRtf(std::string_view text) {
    std::string rtf;
    StringSink sink(rtf);
    WriteHtmlRtf(text, sink);
    return rtf;
}

namespace {

// How far past its end the tokenizer looks to settle a token: the longest entity name after an
// "&", the "!--" after a "<", the LF after a CR. A token that ends this far before the end of the
// text seen so far is the token the whole text has there.
constexpr std::size_t kLookAhead = 16;
// How far before a token the tokenizer looks back: the "--" of a comment's closing "-->".
constexpr std::int32_t kLookBehind = 16;

// A page in memory whole is written this much of it at a time, so that the output goes out as it is
// made, as the pieces of a stream do.
constexpr std::size_t kWholeStep = 64 << 10;

// A long page is written in pieces cut at line starts, several at a time, one a core: a token
// never holds a line break, so every line start is where a token starts, whatever came before it.
// A piece starts from the state its line start is found in by tokenizing the few lines before it;
// that state is checked against where the piece before it really ended, and the piece is written
// again from there when they differ, so the bytes are always those of one pass over the page. The
// pieces go out in order as they are done, while the next ones are written. A shorter page is
// written on one core: its time is mostly the process's start, which threads would add to.
constexpr std::size_t kPiecesFrom = 4 << 20;
constexpr std::int64_t kPiece = 256 << 10;
constexpr std::size_t kMostHelpers = 4;
// Pieces written ahead of the one going out, for each helper: one slow helper does not hold the
// others up at once.
constexpr std::size_t kSlotsPerHelper = 2;
constexpr std::int32_t kWarmUp = 4 << 10;
constexpr std::size_t kMostRewritten = 4;

// The position after the first LF of text in [from, before), or `before`.
std::int32_t LineStartAfter(std::string_view text, std::int64_t from, std::int32_t before) {
    if (from >= before) {
        return before;
    }
    const std::size_t lf =
        text.substr(0, static_cast<std::size_t>(before)).find('\n', static_cast<std::size_t>(from));
    return lf == std::string_view::npos ? before : static_cast<std::int32_t>(lf + 1);
}

// Where a token most likely starts in [from, before): a line start, or in a long line the "<" of a
// "><" between two tags; `before` when neither is there.
std::int32_t TokenStartAfter(std::string_view text, std::int64_t from, std::int32_t before) {
    const std::int32_t line = LineStartAfter(text, from, before);
    if (line < before || from >= before) {
        return line;
    }
    const std::size_t tags =
        text.substr(0, static_cast<std::size_t>(before)).find("><", static_cast<std::size_t>(from));
    return tags == std::string_view::npos ? before : static_cast<std::int32_t>(tags + 1);
}

// Writes the page from `at` on in pieces on `helpers` threads, putting out their output in order on
// this one; returns the checkpoint after the last token written, at the end of the page unless a
// token outgrew a piece.
THTMLRTF::Checkpoint WriteInPieces(std::string_view text, const THTMLRTF::Checkpoint& at,
                                   THTMLRTF::Writing writing, std::size_t helpers,
                                   transform::WholeOutput& output) {
    const auto length = static_cast<std::int32_t>(text.size());
    // The cuts are found as the pieces are taken, just ahead of where they are read: found all
    // at once, they would bring the whole file into memory first.
    std::vector<std::int32_t> cuts(static_cast<std::size_t>((length - at.Run) / kPiece) + 2);
    cuts[0] = at.Run;
    const auto cut_after = [&](std::int32_t from) {
        const std::int64_t least = std::int64_t{from} + kPiece;
        return TokenStartAfter(
            text, least, static_cast<std::int32_t>(std::min<std::int64_t>(length, least + kPiece)));
    };
    // The number of pieces, once the cuts have reached the end.
    std::size_t count = std::numeric_limits<std::size_t>::max();
    struct Slot {
        std::size_t piece = 0;  // the piece written into it, plus one; 0 while none is
        THTMLRTF::Checkpoint start{};
        THTMLRTF::Checkpoint end{};
        // Kept from one piece to the next, so that their memory is fresh only once.
        std::string output;
        std::size_t used = 0;
        std::string warm_up;
    };
    std::vector<Slot> slots(kSlotsPerHelper * helpers);
    std::mutex mutex;
    std::condition_variable done;   // a piece is written, or a helper failed
    std::condition_variable freed;  // a slot may be written again, or the writing stops
    std::size_t next = 0;           // the first piece no helper took
    std::size_t put = 0;            // the pieces that went out
    bool stop = false;
    // A helper could not write its piece (out of memory, say): the rest of the page is left to
    // this thread, which meets the same fault again if it is not the helpers' own.
    bool failed = false;
    const auto write = [&](std::size_t i, Slot& slot) {
        if (i == 0) {
            slot.start = at;
        } else {
            const std::int32_t from = cuts[i];
            const std::int32_t warm_from =
                TokenStartAfter(text, std::max(from - kWarmUp, cuts[i - 1]), from);
            std::size_t warm_used = 0;
            slot.start = THTMLRTF::WriteTokensInto(
                text, {warm_from, THTMLRTF::hsText, -1, THTMLRTF::ttBlank}, from, writing,
                slot.warm_up, warm_used);
        }
        slot.used = 0;
        slot.end = THTMLRTF::WriteTokensInto(text, slot.start, cuts[i + 1], writing, slot.output,
                                             slot.used);
    };
    const auto serve = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            freed.wait(lock,
                       [&] { return stop || cuts[next] == length || next < put + slots.size(); });
            if (stop || cuts[next] == length) {
                count = next;
                done.notify_all();
                return;
            }
            const std::size_t i = next++;
            cuts[i + 1] = cut_after(cuts[i]);
            Slot& slot = slots[i % slots.size()];
            lock.unlock();
            try {
                write(i, slot);
            } catch (...) {
                lock.lock();
                failed = true;
                stop = true;
                done.notify_all();
                freed.notify_all();
                return;
            }
            lock.lock();
            slot.piece = i + 1;
            done.notify_all();
        }
    };
    std::vector<std::thread> threads;
    const auto finish = [&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        freed.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
    // A system out of threads writes with those it gave, or on this one alone.
    try {
        for (std::size_t k = 0; k < helpers; ++k) {
            threads.emplace_back(serve);
        }
    } catch (const std::system_error&) {
        if (threads.empty()) {
            return at;
        }
    }
    THTMLRTF::Checkpoint settled = at;
    std::size_t rewritten = 0;
    try {
        for (std::size_t i = 0;; ++i) {
            Slot& slot = slots[i % slots.size()];
            {
                std::unique_lock lock(mutex);
                done.wait(lock, [&] { return slot.piece == i + 1 || failed || i == count; });
                if (slot.piece != i + 1) {
                    break;
                }
            }
            if (slot.start != settled) {
                ++rewritten;
                slot.used = 0;
                slot.end = THTMLRTF::WriteTokensInto(text, settled, cuts[i + 1], writing,
                                                     slot.output, slot.used);
                // A token longer than a piece, or a zero byte: the rest is written on this
                // thread alone, which tries a long token again only with twice the length.
                if (slot.end == settled) {
                    break;
                }
            }
            settled = slot.end;
            output.Put(std::string_view(slot.output.data(), slot.used),
                       static_cast<std::size_t>(std::max(0, settled.Run - kLookBehind)));
            // A page whose line starts are often inside something the lines before do not show
            // is written faster on this thread alone than again after the helpers.
            if (rewritten > kMostRewritten && 4 * rewritten > i) {
                break;
            }
            {
                const std::lock_guard lock(mutex);
                put = i + 1;
            }
            freed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return settled;
}

constexpr std::string_view kPortableHeader = "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0\\deftab720";
constexpr std::string_view kPortableFontTable =
    "{\\fonttbl{\\f0\\fmodern\\fcharset204 Courier New;}}\r\n";
constexpr std::string_view kPortableDocumentStart = "\\deflang1049\\pard\\plain\\f0\\fs20\\f0 ";

}  // namespace

HtmlRtfStream::HtmlRtfStream(Form form, std::size_t cores)
    : form_(form), cores_(cores), text_(THTMLRTF::kPadding, '\0') {}

void HtmlRtfStream::TakeText(std::string_view input) {
    if (zero_seen_) {
        return;
    }
    if (const std::size_t zero = input.find('\0'); zero != std::string_view::npos) {
        input = input.substr(0, zero);
        zero_seen_ = true;
    }
    text_.resize(Length());
    text_.append(input);
    text_.append(THTMLRTF::kPadding, '\0');
}

void HtmlRtfStream::WriteStart(std::string& output) {
    if (started_) {
        return;
    }
    started_ = true;
    if (form_ == Form::kEditor) {
        StringSink sink(output);
        engine_.WriteStart(sink);
        return;
    }
    output += kPortableHeader;
    output += kPortableFontTable;
    output += "{\\colortbl\\red0\\green0\\blue0;";
    for (const Color color : THTMLRTF::Palette()) {
        output += engine_.ColorEntry(color);
    }
    output += "}\r\n";
    output += kPortableDocumentStart;
}

void HtmlRtfStream::WriteTokens(bool at_end, std::string& output) {
    const std::size_t length = Length();
    // A token is settled once it ends far enough before the end of the text seen so far.
    std::int32_t limit = static_cast<std::int32_t>(length);
    if (!at_end) {
        limit = length > kLookAhead ? static_cast<std::int32_t>(length - kLookAhead) : -1;
    }
    THTMLRTF::Checkpoint settled = THTMLRTF::WriteTokensUpTo(std::string_view(text_.data(), length),
                                                             checkpoint_, limit, Writing(), output);
    // Only the text from a little before the first unwritten token on is kept.
    const std::int32_t keep_from = std::max(0, settled.Run - kLookBehind);
    text_.erase(0, static_cast<std::size_t>(keep_from));
    settled.Run -= keep_from;
    checkpoint_ = settled;
    // A token longer than the pieces is tried again only once the text has doubled, so that it is
    // not scanned anew for every piece.
    next_try_ = std::max(kLookAhead, 2 * Length());
}

THTMLRTF::Writing HtmlRtfStream::Writing() const {
    return form_ == Form::kPortable ? THTMLRTF::Writing::kPortable : THTMLRTF::Writing::kEditorText;
}

std::size_t HtmlRtfStream::MostWhole() const {
    static_assert(THTMLRTF::kPadding <= kWholePadding);
    // Positions in the text are 32-bit.
    return started_ ? 0 : static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 1;
}

void HtmlRtfStream::TransformWhole(std::string_view text, transform::WholeOutput& output) {
    // The scanner stops at a zero byte as at the end of the text: the page ends at the first one
    // without a search for it.
    std::string out;
    WriteStart(out);
    THTMLRTF::Checkpoint at = checkpoint_;
    if (text.size() >= kPiecesFrom && cores_ > 1) {
        output.Put(out, 0);
        out.clear();
        at = WriteInPieces(text, at, Writing(), std::min(cores_, kMostHelpers), output);
    }
    const auto length = static_cast<std::int32_t>(text.size());
    // The text is whole: a token that ends by the limit is settled. A token longer than the step
    // is tried again with twice the step.
    std::size_t step = kWholeStep;
    std::size_t used = out.size();
    for (;;) {
        const auto limit = static_cast<std::int32_t>(
            std::min(text.size(), static_cast<std::size_t>(at.Run) + step));
        const THTMLRTF::Checkpoint settled =
            THTMLRTF::WriteTokensInto(text, at, limit, Writing(), out, used);
        if (limit == length) {
            break;
        }
        step = settled == at ? 2 * step : kWholeStep;
        at = settled;
        output.Put(std::string_view(out.data(), used),
                   static_cast<std::size_t>(std::max(0, at.Run - kLookBehind)));
        used = 0;
    }
    out.resize(used);
    WriteEnd(out);
    output.Put(out, text.size());
}

void HtmlRtfStream::Feed(std::string_view input, std::string& output) {
    WriteStart(output);
    TakeText(input);
    if (Length() > next_try_) {
        WriteTokens(false, output);
    }
}

void HtmlRtfStream::Finish(std::string& output) {
    WriteStart(output);
    WriteTokens(true, output);
    WriteEnd(output);
}

void HtmlRtfStream::WriteEnd(std::string& output) {
    if (form_ == Form::kEditor) {
        StringSink sink(output);
        engine_.WriteEnd(sink);
    } else {
        output += "}";
    }
}
