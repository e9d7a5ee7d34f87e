// The layout of the surface: screen lines of the logical lines, their counting in idle time,
// the widest line without wrap and the slices of a long line in view.

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"
#include "transform/cp1251.h"

using namespace rich_edit_internal;

namespace {

// Time the idle editor gives to counting screen lines in one go, so input is never held up.
constexpr qint64 kBackgroundSliceMs = 8;
// Of a long line (kLongLine) without wrap, the x of every this many bytes is kept, so that a place
// along it is measured from the nearest of them, not from the line's start.
constexpr std::size_t kCheckpointStride = 4096;

}  // namespace

layout::Metrics TRichEdit::MetricsOf(const QFont& font) {
    layout::Metrics result;
    const QFontMetricsF metrics(font);
    const auto& table = cp1251::ToUnicodeTable();
    for (int b = 0; b < 256; ++b) {
        // A character the font lacks is measured in the fallback font that shows it, once here.
        const QChar c(b == 0 ? kZeroMark : table[static_cast<std::size_t>(b)]);
        result.advance[static_cast<std::size_t>(b)] =
            static_cast<layout::Fixed>(std::lround(metrics.horizontalAdvance(c) * layout::kUnit));
    }
    result.tab = 80 * layout::kUnit;
    return result;
}

void TRichEdit::UpdateMetrics() {
    // Without kerning a line is exactly as wide as the sum of its characters' advances.
    display_font_.setKerning(false);
    const QFontMetricsF metrics(display_font_);
    metrics_ = MetricsOf(display_font_);
    line_height_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    glyphs_.font = QRawFont::fromFont(display_font_);
    glyphs_.ascent = metrics.ascent();
    const auto& table = cp1251::ToUnicodeTable();
    for (int b = 0; b < 256; ++b) {
        // A byte whose character the font lacks is drawn by the text engine, with a fallback.
        const QList<quint32> index =
            glyphs_.font.glyphIndexesForString(QString(QChar(table[static_cast<std::size_t>(b)])));
        glyphs_.index[static_cast<std::size_t>(b)] = index.isEmpty() ? 0 : index.front();
        glyphs_.drawable[static_cast<std::size_t>(b)] =
            b >= 32 && b != 127 && glyphs_.font.isValid() && !index.isEmpty() && index.front() != 0;
    }
    Relayout();
}

layout::Fixed TRichEdit::WrapWidth() const {
    return static_cast<layout::Fixed>(std::max(1, TextArea().width() - kCaretWidth)) *
           layout::kUnit;
}

void TRichEdit::Relayout() {
    counted_line_ = std::numeric_limits<std::size_t>::max();
    layouts_.clear();
    widest_ = 0;
    rescan_ = false;
    screen_.Reset(line_count_, 1, wrap_);
    background_line_ = 0;
    scan_line_ = std::numeric_limits<std::size_t>::max();
    ScheduleBackground();
    UpdateScrollBars();
    viewport()->update();
}

std::uint32_t TRichEdit::CountScreenLines(std::size_t line) const {
    if (!wrap_) {
        return 1;
    }
    const auto cached = layouts_.find(line);
    if (cached != layouts_.end()) {
        return static_cast<std::uint32_t>(cached->second.breaks.size() + 1);
    }
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    layout::Wrapper wrapper(metrics_, WrapWidth());
    std::uint32_t count = 1;
    for (std::size_t at = begin; at < end;) {
        std::string_view chunk = buffer_.ChunkAt(at);
        chunk = chunk.substr(0, end - at);
        wrapper.Feed(chunk, at - begin, [&](std::size_t) { ++count; });
        at += chunk.size();
    }
    return count;
}

const TRichEdit::LineLayout& TRichEdit::LaidOut(std::size_t line) const {
    const auto cached = layouts_.find(line);
    if (cached != layouts_.end()) {
        return cached->second;
    }
    LineLayout laid;
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    if (wrap_) {
        layout::Wrapper wrapper(metrics_, WrapWidth());
        for (std::size_t at = begin; at < end;) {
            std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
            wrapper.Feed(chunk, at - begin, [&](std::size_t p) {
                laid.breaks.push_back(static_cast<std::uint32_t>(p));
            });
            at += chunk.size();
        }
        const auto count = static_cast<std::uint32_t>(laid.breaks.size() + 1);
        if (screen_.Provisional(line) || screen_.At(line) != count) {
            screen_.Set(line, count);
        }
    } else if (end - begin > kLongLine) {
        FillCheckpoints(laid, begin, end, 0);
    } else {
        layout::Fixed x = 0;
        for (std::size_t at = begin; at < end;) {
            const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
            for (char c : chunk) {
                x = c == '\t' ? metrics_.NextTab(x)
                              : x + metrics_.advance[static_cast<unsigned char>(c)];
            }
            at += chunk.size();
        }
        laid.width = x;
        widest_ = std::max(widest_, x);
    }
    return layouts_.emplace(line, std::move(laid)).first->second;
}

void TRichEdit::FillCheckpoints(LineLayout& laid, std::size_t begin, std::size_t end,
                                std::size_t from) const {
    from = laid.checkpoints.empty() ? 0 : std::min(from, laid.checkpoints.size() - 1);
    laid.checkpoints.resize(from + 1);
    layout::Fixed x = from == 0 ? 0 : laid.checkpoints[from];
    laid.checkpoints[from] = x;
    std::size_t at = begin + from * kCheckpointStride;
    std::size_t mark = at + kCheckpointStride;
    while (at < end) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        for (char c : chunk) {
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
            if (++at == mark) {
                laid.checkpoints.push_back(x);
                mark += kCheckpointStride;
            }
        }
    }
    laid.width = x;
    widest_ = std::max(widest_, x);
}

layout::Fixed TRichEdit::XOf(std::size_t line, std::size_t offset) const {
    const LineLayout& laid = LaidOut(line);
    const std::size_t begin = buffer_.LineStart(line);
    std::size_t at = begin;
    layout::Fixed x = 0;
    if (!laid.checkpoints.empty()) {
        const std::size_t k =
            std::min((offset - begin) / kCheckpointStride, laid.checkpoints.size() - 1);
        at = begin + k * kCheckpointStride;
        x = laid.checkpoints[k];
    }
    while (at < offset) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, offset - at);
        for (char c : chunk) {
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
        }
        at += chunk.size();
    }
    return x;
}

TRichEdit::LineLayout TRichEdit::LayoutAfterEdit(
    LineLayout old, std::size_t line, const buffer::Change& change,
    std::pair<std::uint32_t, std::uint32_t>& rows) const {
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    const std::size_t edit = change.offset - begin;
    rows = {0, 0};
    if (!wrap_) {
        FillCheckpoints(old, begin, end, edit / kCheckpointStride);
        return old;
    }
    // A break is decided by the text from the screen line before it up to the character that
    // overflowed, on the line it starts: the breaks up to the one before the edit's screen
    // line stay where they are, and the old ones after the edit are kept aside to be taken
    // again once a new break meets one.
    std::vector<std::uint32_t>& breaks = old.breaks;
    const auto first_after = static_cast<std::size_t>(
        std::upper_bound(breaks.begin(), breaks.end(), edit) - breaks.begin());
    const std::size_t keep = first_after >= 1 ? first_after - 1 : 0;
    const std::size_t restart = keep > 0 ? breaks[keep - 1] : 0;
    const auto after_edit =
        std::max(keep, static_cast<std::size_t>(
                           std::lower_bound(breaks.begin(), breaks.end(), edit + change.removed) -
                           breaks.begin()));
    const std::vector<std::uint32_t> before(
        breaks.begin() + static_cast<std::ptrdiff_t>(after_edit), breaks.end());
    breaks.resize(keep);
    const auto delta =
        static_cast<std::int64_t>(change.inserted) - static_cast<std::int64_t>(change.removed);
    std::size_t old_at = 0;
    bool met = false;
    const auto on_break = [&](std::size_t p) {
        if (p >= edit + change.inserted) {
            while (old_at < before.size() && static_cast<std::int64_t>(before[old_at]) + delta <
                                                 static_cast<std::int64_t>(p)) {
                ++old_at;
            }
            if (old_at < before.size() &&
                static_cast<std::int64_t>(before[old_at]) + delta == static_cast<std::int64_t>(p)) {
                // The screen line that starts here holds the same text as before, but may
                // hold the caret now.
                rows.second = static_cast<std::uint32_t>(breaks.size() + 1);
                met = true;
                for (std::size_t k = old_at; k < before.size(); ++k) {
                    breaks.push_back(static_cast<std::uint32_t>(before[k] + delta));
                }
                return false;
            }
        }
        breaks.push_back(static_cast<std::uint32_t>(p));
        return true;
    };
    layout::Wrapper wrapper(metrics_, WrapWidth(), restart);
    for (std::size_t at = begin + restart; at < end;) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        if (!wrapper.Feed(chunk, at - begin, on_break)) {
            break;
        }
        at += chunk.size();
    }
    rows.first = static_cast<std::uint32_t>(keep);
    if (!met) {
        rows.second = static_cast<std::uint32_t>(breaks.size());
    }
    return old;
}

std::size_t TRichEdit::ScreenLinesOf(std::size_t line) const {
    return wrap_ ? LaidOut(line).breaks.size() + 1 : 1;
}

void TRichEdit::EnsureCounted(std::size_t line) const {
    if (!wrap_) {
        return;
    }
    screen_.Settle(
        0, line + 1, [&](std::size_t at) { return CountNextScreenLines(at); },
        [] { return false; });
}

std::uint32_t TRichEdit::CountNextScreenLines(std::size_t line) const {
    if (layouts_.count(line) != 0) {
        counted_line_ = std::numeric_limits<std::size_t>::max();
        return CountScreenLines(line);
    }
    std::size_t at = line == counted_line_ + 1 ? counted_next_ : buffer_.LineStart(line);
    const std::size_t begin = at;
    const std::size_t length = buffer_.Length();
    layout::Wrapper wrapper(metrics_, WrapWidth());
    std::uint32_t count = 1;
    const auto on_break = [&](std::size_t) { ++count; };
    std::size_t next = length;
    while (at < length) {
        const std::string_view chunk = buffer_.ChunkAt(at);
        const auto* cr = static_cast<const char*>(std::memchr(chunk.data(), '\r', chunk.size()));
        if (cr != nullptr) {
            const auto n = static_cast<std::size_t>(cr - chunk.data());
            wrapper.Feed(chunk.substr(0, n), at - begin, on_break);
            next = at + n + 2;
            break;
        }
        wrapper.Feed(chunk, at - begin, on_break);
        at += chunk.size();
    }
    counted_line_ = line;
    counted_next_ = next;
    return count;
}

void TRichEdit::ScheduleBackground() {
    if (!background_timer_.isActive()) {
        background_timer_.start(0, this);
    }
}

void TRichEdit::BackgroundStep() {
    QElapsedTimer slice;
    slice.start();
    bool done = false;
    if (wrap_) {
        int since_check = 0;
        const std::size_t line = screen_.Settle(
            background_line_, line_count_, [&](std::size_t at) { return CountNextScreenLines(at); },
            [&] {
                if (++since_check < 64) {
                    return false;
                }
                since_check = 0;
                return slice.elapsed() >= kBackgroundSliceMs;
            });
        background_line_ = line;
        done = line >= line_count_;
    } else {
        // Without wrap the widest line sets the horizontal scroll range. The scan goes on from
        // where the last slice stopped, inside a line if need be.
        std::size_t line = background_line_;
        const std::size_t length = buffer_.Length();
        if (scan_line_ != line) {
            scan_line_ = line;
            scan_at_ = line < line_count_ ? buffer_.LineStart(line) : length;
            scan_x_ = 0;
        }
        std::size_t at = scan_at_;
        layout::Fixed x = scan_x_;
        layout::Fixed& widest = rescan_ ? rescan_widest_ : widest_;
        constexpr std::size_t kStep = 1 << 18;
        while (at < length && slice.elapsed() < kBackgroundSliceMs) {
            const std::string_view chunk = buffer_.ChunkAt(at).substr(0, kStep);
            for (const char c : chunk) {
                if (c == '\r') {
                    widest = std::max(widest, x);
                    x = 0;
                    ++line;
                } else if (c != '\n') {
                    x = c == '\t' ? metrics_.NextTab(x)
                                  : x + metrics_.advance[static_cast<unsigned char>(c)];
                }
            }
            at += chunk.size();
        }
        widest = std::max(widest, x);
        background_line_ = std::min(line, line_count_);
        scan_line_ = background_line_;
        scan_at_ = at;
        scan_x_ = x;
        done = at >= length;
        if (done && rescan_) {
            // Every line is measured anew: the range follows the widest there is now.
            rescan_ = false;
            widest_ = rescan_widest_;
            viewport()->update();
        }
    }
    if (done) {
        background_timer_.stop();
    }
    UpdateScrollBars();
}

std::pair<std::size_t, std::uint32_t> TRichEdit::ScreenPosition(std::size_t offset) const {
    const std::size_t line = buffer_.LineOfOffset(offset);
    if (!wrap_) {
        return {line, 0};
    }
    const LineLayout& laid = LaidOut(line);
    const auto within = static_cast<std::uint32_t>(offset - buffer_.LineStart(line));
    const auto sub = static_cast<std::uint32_t>(
        std::upper_bound(laid.breaks.begin(), laid.breaks.end(), within) - laid.breaks.begin());
    return {line, sub};
}

TRichEdit::ScreenSlice TRichEdit::SliceOf(std::size_t line, std::uint32_t sub) const {
    ScreenSlice slice;
    slice.line = line;
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    if (wrap_) {
        const LineLayout& laid = LaidOut(line);
        sub = std::min<std::uint32_t>(sub, static_cast<std::uint32_t>(laid.breaks.size()));
        slice.begin = begin + (sub == 0 ? 0 : laid.breaks[sub - 1]);
        slice.end = sub < laid.breaks.size() ? begin + laid.breaks[sub] : end;
        return slice;
    }
    slice.begin = begin;
    slice.end = end;
    if (end - begin <= kLongLine) {
        return slice;
    }
    // A long line is laid out from a little before the view's left edge to a little past its
    // right edge.
    const layout::Fixed from =
        static_cast<layout::Fixed>(std::max(0, horizontalScrollBar()->value() - 200)) *
        layout::kUnit;
    const layout::Fixed to =
        from + static_cast<layout::Fixed>(std::max(0, TextArea().width()) + 400) * layout::kUnit;
    const LineLayout& laid = LaidOut(line);
    layout::Fixed x = 0;
    std::size_t at = begin;
    if (!laid.checkpoints.empty()) {
        const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
            0, std::upper_bound(laid.checkpoints.begin(), laid.checkpoints.end(), from) -
                   laid.checkpoints.begin() - 1));
        at = begin + k * kCheckpointStride;
        x = laid.checkpoints[k];
    }
    bool started = false;
    while (at < end) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        std::size_t i = 0;
        for (; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (!started && x >= from) {
                started = true;
                slice.begin = at + i;
                slice.x = x;
            }
            if (x > to) {
                break;
            }
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
        }
        at += i;
        if (i < chunk.size()) {
            break;
        }
    }
    if (!started) {
        slice.begin = end;
        slice.x = x;
    }
    slice.end = at;
    return slice;
}

std::string TRichEdit::LineBytes(std::size_t begin, std::size_t end) const {
    return buffer_.Substr(begin, end - begin);
}
