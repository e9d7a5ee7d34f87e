#include "commands/print_page.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/view_texts.h"
#include "transform/cp1251.h"
#include "ui/ansi.h"
#include "ui/texts.h"

PrintProgress::PrintProgress(QWidget* window, int minimum_duration_ms)
    : QProgressDialog(view_texts::kPrintProgress.arg(1), view_texts::kPrintCancel, 0,
                      kPrintProgressSteps, window) {
    setWindowTitle(texts::kMessageCaption);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(minimum_duration_ms);
}

QRawFont PrintRawFont(QFont device_font) {
    // Without kerning a line is exactly as wide as the sum of its characters' advances.
    device_font.setKerning(false);
    return QRawFont::fromFont(device_font);
}

PrintFont PrintFontFor(const QFont& device_font, int resolution) {
    QFont font = device_font;
    font.setKerning(false);
    PrintFont result;
    result.metrics = TRichEdit::MetricsOf(font);
    // Every advance a whole device pixel of the printer (a fraction of a hair at its
    // resolution): the PDF engine writes each glyph's distance from the one before, which is
    // then always the same after the same glyph, and its compressor takes a fifth less time
    // over that text than over distances that wander by a pixel.
    for (layout::Fixed& advance : result.metrics.advance) {
        advance = (advance + layout::kUnit / 2) / layout::kUnit * layout::kUnit;
    }
    // Device pixels of the printer, where the half inch is half its resolution.
    result.metrics.tab = static_cast<layout::Fixed>(std::lround(resolution / 2.0) * layout::kUnit);
    const QFontMetricsF metrics(font);
    result.ascent = std::round(metrics.ascent());
    result.line_height = std::max(1.0, std::ceil(metrics.lineSpacing()));
    result.raw = PrintRawFont(font);
    const auto& table = cp1251::ToUnicodeTable();
    for (std::size_t b = 0; b < 256; ++b) {
        const QList<quint32> index = result.raw.glyphIndexesForString(QString(QChar(table[b])));
        result.index[b] = index.isEmpty() ? 0 : index.front();
        result.drawable[b] =
            b >= 32 && b != 127 && result.raw.isValid() && !index.isEmpty() && index.front() != 0;
    }
    return result;
}

std::string PrintBytes(const PrintLines::Chunks& chunks, std::size_t begin, std::size_t end) {
    std::string bytes;
    bytes.reserve(end - begin);
    while (begin < end) {
        const std::string_view chunk = chunks(begin).substr(0, end - begin);
        bytes += chunk;
        begin += chunk.size();
    }
    return bytes;
}

void PageGlyphs::Draw(QPainter& painter, const QRawFont& font) {
    if (indexes_.isEmpty()) {
        return;
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter.drawGlyphRun(QPointF(0, 0), run);
    indexes_.clear();
    positions_.clear();
}

void DrawPrintedLine(QPainter& painter, const PrintFont& font, PageGlyphs& glyphs_of_page,
                     std::string bytes, double page_width, TRichEdit::TAlignment alignment,
                     double top) {
    // The blanks at a break hang past the edge: they neither show nor move the line.
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t')) {
        bytes.pop_back();
    }
    std::vector<layout::Fixed> xs(bytes.size() + 1);
    layout::Fixed x = 0;
    bool glyphs = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        xs[i] = x;
        x = c == '\t' ? font.metrics.NextTab(x) : x + font.metrics.advance[c];
        glyphs = glyphs && (c == '\t' || font.drawable[c]);
    }
    // The line's start in whole device pixels, as every advance is, so that each glyph stands
    // on a whole pixel too.
    const double width = static_cast<double>(x) / layout::kUnit;
    double left = 0;
    if (alignment == TRichEdit::TAlignment::Center) {
        left = std::floor((page_width - width) / 2);
    } else if (alignment == TRichEdit::TAlignment::Right) {
        left = std::floor(page_width - width);
    }
    const double baseline = top + font.ascent;
    const auto at = [&](std::size_t i) {
        return left + static_cast<double>(xs[i]) / layout::kUnit;
    };
    if (glyphs) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c != ' ' && c != '\t') {
                glyphs_of_page.Add(font.index[c], QPointF(at(i), baseline));
            }
        }
        return;
    }
    // A character the font lacks is drawn by the text engine from a fallback font, each stretch
    // between tabs at its place.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t j = i;
        while (j < bytes.size() && bytes[j] != '\t') {
            ++j;
        }
        if (j > i) {
            painter.drawText(QPointF(at(i), baseline), FromAnsi(bytes.substr(i, j - i)));
        }
        i = j + 1;
    }
}
