#include "commands/print_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "commands/print_layout.h"
#include "commands/view_texts.h"
#include "editor/rich_edit.h"
#include "platform/memory_reuse.h"
#include "transform/cp1251.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/texts.h"
#include "ui/window_parts.h"

namespace {

// Progress is shown in steps of a thousandth of the text.
constexpr int kProgressSteps = 1000;
// How often the progress box is brought up to date and the window served: a page takes a
// millisecond or two, and laying out the box's label for every page cost a twentieth of the
// printing.
constexpr qint64 kProgressIntervalMs = 25;

// The printer's font as the screen's layout knows it: the advance of every byte, tab stops every
// half inch, and the glyph of every byte, so that a line is drawn where the layout placed it.
struct PrintFont {
    layout::Metrics metrics;
    QRawFont raw;
    std::array<quint32, 256> index{};
    std::array<bool, 256> drawable{};
    qreal ascent = 0;
    qreal line_height = 1;
};

PrintFont FontFor(QFont font, const QPrinter& printer) {
    // Without kerning a line is exactly as wide as the sum of its characters' advances.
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
    result.metrics.tab =
        static_cast<layout::Fixed>(std::lround(printer.resolution() / 2.0) * layout::kUnit);
    const QFontMetricsF metrics(font);
    result.ascent = std::round(metrics.ascent());
    result.line_height = std::max(1.0, std::ceil(metrics.lineSpacing()));
    result.raw = QRawFont::fromFont(font);
    const auto& table = cp1251::ToUnicodeTable();
    for (std::size_t b = 0; b < 256; ++b) {
        const QList<quint32> index = result.raw.glyphIndexesForString(QString(QChar(table[b])));
        result.index[b] = index.isEmpty() ? 0 : index.front();
        result.drawable[b] =
            b >= 32 && b != 127 && result.raw.isValid() && !index.isEmpty() && index.front() != 0;
    }
    return result;
}

// The document's bytes from `begin` to `end`, read piece by piece.
std::string Bytes(const TRichEdit& memo, std::size_t begin, std::size_t end) {
    std::string bytes;
    bytes.reserve(end - begin);
    while (begin < end) {
        const std::string_view chunk = memo.ChunkAt(static_cast<int>(begin)).substr(0, end - begin);
        bytes += chunk;
        begin += chunk.size();
    }
    return bytes;
}

// The glyphs of a page, drawn as one run when the page is done: the PDF engine writes the state
// of every run it is given, and a run per line made that a good part of the file.
class PageGlyphs {
public:
    void Add(quint32 index, QPointF position) {
        indexes_.append(index);
        positions_.append(position);
    }
    void Draw(QPainter& painter, const QRawFont& font) {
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

private:
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

// Draws one printed line with its top at `top`, each character where the layout put it: its
// glyphs go to the page's run, a line with a character the font lacks is drawn at once.
void DrawLine(QPainter& painter, const PrintFont& font, PageGlyphs& glyphs_of_page,
              std::string bytes, double page_width, TRichEdit::TAlignment alignment, double top) {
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

// A print to a file that did not finish leaves no file that looks whole.
void RemoveUnfinishedFile(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QFile::remove(printer.outputFileName());
    }
}

enum class Output { kPrinter, kPreview };

// Lays the text out page by page over the whole paper, straight from the editor's buffer, until
// the end or until the user cancels. `started` is set once the printer is opened: from then on a
// file printed to is this print's own.
void PrintDocument(const WindowParts& form, QPrinter& printer, Output output, bool& started) {
    TRichEdit& memo = form.editor;
    const auto length = static_cast<std::size_t>(memo.TextLength());
    printer.setFullPage(true);
    printer.setDocName(
        FromAnsi(PrintJobTitle(Bytes(memo, 0, std::min(length, kPrintJobTitleBytes)))));
    platform::ReuseFreedMemory();
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        throw std::runtime_error("the printer cannot be opened");
    }
    started = true;
    const PrintFont font = FontFor(QFont(memo.font(), &printer), printer);
    painter.setFont(QFont(memo.font(), &printer));
    painter.setPen(memo.FontColor());
    const QRectF page(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    const int lines_per_page = std::max(1, static_cast<int>(page.height() / font.line_height));

    QProgressDialog progress(view_texts::kPrintProgress.arg(1), view_texts::kPrintCancel, 0,
                             kProgressSteps, form.window);
    progress.setWindowTitle(texts::kMessageCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);

    PrintLines lines([&](std::size_t offset) { return memo.ChunkAt(static_cast<int>(offset)); },
                     length, font.metrics,
                     static_cast<layout::Fixed>(std::floor(page.width() * layout::kUnit)));
    std::size_t begin = 0;
    std::size_t end = 0;
    PageGlyphs glyphs;
    int page_number = 1;
    int row = 0;
    // Not started: the first page's end serves the window at once.
    QElapsedTimer since_progress;
    while (lines.Next(begin, end)) {
        if (row == lines_per_page) {
            glyphs.Draw(painter, font.raw);
            if (!since_progress.isValid() || since_progress.elapsed() >= kProgressIntervalMs) {
                since_progress.start();
                progress.setLabelText(view_texts::kPrintProgress.arg(page_number + 1));
                progress.setValue(static_cast<int>(static_cast<double>(lines.Position()) /
                                                   static_cast<double>(length) * kProgressSteps));
                // The window repaints before the progress box shows; the box takes input once
                // shown.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            if (progress.wasCanceled()) {
                if (output == Output::kPrinter) {
                    printer.abort();
                    painter.end();
                    RemoveUnfinishedFile(printer);
                } else {
                    painter.end();
                }
                return;
            }
            if (!printer.newPage()) {
                throw std::runtime_error("the printer refused a new page");
            }
            ++page_number;
            row = 0;
        }
        DrawLine(painter, font, glyphs, Bytes(memo, begin, end), page.width(), memo.Alignment(),
                 page.top() + row * font.line_height);
        ++row;
    }
    glyphs.Draw(painter, font.raw);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        throw std::runtime_error("the printer failed");
    }
}

}  // namespace

void PrintTextExecute(const WindowParts& form) {
    try {
        QPrinter printer(QPrinter::HighResolution);
        if (form.dialogs.ChoosePrinter(printer)) {
            // A file the print never opened is the user's, whatever its name: it stays.
            bool started = false;
            try {
                PrintDocument(form, printer, Output::kPrinter, started);
            } catch (...) {
                if (started) {
                    RemoveUnfinishedFile(printer);
                }
                throw;
            }
        }
    } catch (...) {
        form.dialogs.Message(view_texts::kPrintError, texts::kMessageCaption, MessageIcon::Error,
                             MessageButtons::Ok);
    }
}

void PrintPreviewExecute(const WindowParts& form) {
    try {
        QPrinter printer(QPrinter::HighResolution);
        // The preview asks for its pages from inside its own event handling, where no
        // exception may pass: a failure is shown there.
        form.dialogs.PreviewPrint(printer, [&form](QPrinter& shown) {
            try {
                bool started = false;
                PrintDocument(form, shown, Output::kPreview, started);
            } catch (...) {
                form.dialogs.Message(view_texts::kPrintError, texts::kMessageCaption,
                                     MessageIcon::Error, MessageButtons::Ok);
            }
        });
    } catch (...) {
        form.dialogs.Message(view_texts::kPrintError, texts::kMessageCaption, MessageIcon::Error,
                             MessageButtons::Ok);
    }
}
