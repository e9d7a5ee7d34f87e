// The surface's side of the layout: the advances of the display font, the wrap width, and the
// layout cache's background count run in idle time.

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"
#include "transform/cp1251.h"

using namespace rich_edit_internal;

namespace {

// Time the idle editor gives to counting screen lines in one go, so input is never held up.
constexpr qint64 kBackgroundSliceMs = 8;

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
    layout_.Reset(metrics_, wrap_, WrapWidth());
    past_widest_ = 0;
    ScheduleBackground();
    UpdateScrollBars();
    viewport()->update();
}

void TRichEdit::ScheduleBackground() {
    if (!background_timer_.isActive()) {
        background_timer_.start(0, this);
    }
}

void TRichEdit::BackgroundStep() {
    QElapsedTimer slice;
    slice.start();
    const bool widened =
        layout_.BackgroundStep([&] { return slice.elapsed() >= kBackgroundSliceMs; });
    if (widened) {
        viewport()->update();
    }
    if (!layout_.Settling()) {
        background_timer_.stop();
    }
    UpdateScrollBars();
}

TRichEdit::ScreenSlice TRichEdit::SliceOf(std::size_t line, std::uint32_t sub) const {
    if (wrap_) {
        return layout_.SliceOf(line, sub, 0, 0);
    }
    // Of a long line without wrap, from a little before the view's left edge to a little past
    // its right edge.
    const layout::Fixed from =
        static_cast<layout::Fixed>(std::max(0, horizontalScrollBar()->value() - 200)) *
        layout::kUnit;
    const layout::Fixed to =
        from + static_cast<layout::Fixed>(std::max(0, TextArea().width()) + 400) * layout::kUnit;
    return layout_.SliceOf(line, sub, from, to);
}

std::string TRichEdit::LineBytes(std::size_t begin, std::size_t end) const {
    return buffer_.Substr(begin, end - begin);
}
