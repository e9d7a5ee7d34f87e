#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QProgressDialog>
#include <QRawFont>
#include <array>
#include <cstddef>
#include <string>

#include "commands/print_layout.h"
#include "editor/rich_edit.h"
#include "layout/text_layout.h"

class QPainter;

// Progress is shown in steps of a thousandth of the work.
constexpr int kPrintProgressSteps = 1000;
// How often the progress box is brought up to date and the window served: a page takes a
// millisecond or two, and laying out the box's label for every page cost a twentieth of the
// printing.
constexpr qint64 kPrintProgressIntervalMs = 25;

// The print's progress box, modal to `window`: "Печать документа: страница 1" with its cancel
// button, shown once the print has taken `minimum_duration_ms`.
class PrintProgress : public QProgressDialog {
public:
    PrintProgress(QWidget* window, int minimum_duration_ms);
};

// The printer's font as the screen's layout knows it: the advance of every byte, tab stops every
// half inch, and the glyph of every byte, so that a line is drawn where the layout placed it.
// All but `raw` is plain data that painters on other threads may share.
struct PrintFont {
    layout::Metrics metrics;
    QRawFont raw;
    std::array<quint32, 256> index{};
    std::array<bool, 256> drawable{};
    qreal ascent = 0;
    qreal line_height = 1;
};

// The font of a paint device (QFont(font, device)) of `resolution` dots per inch.
PrintFont PrintFontFor(const QFont& device_font, int resolution);

// The glyphs of the font of a paint device as they are printed: what PrintFont::raw holds. A
// painter on another thread takes its own.
QRawFont PrintRawFont(QFont device_font);

// The document's bytes from `begin` to `end`, read piece by piece.
std::string PrintBytes(const PrintLines::Chunks& chunks, std::size_t begin, std::size_t end);

// The glyphs of a page, drawn as one run when the page is done: the PDF engine writes the state
// of every run it is given, and a run per line made that a good part of the file.
class PageGlyphs {
public:
    void Add(quint32 index, QPointF position) {
        indexes_.append(index);
        positions_.append(position);
    }
    void Draw(QPainter& painter, const QRawFont& font);

private:
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

// Draws one printed line with its top at `top`, each character where the layout put it: its
// glyphs go to the page's run, a line with a character the font lacks is drawn at once.
void DrawPrintedLine(QPainter& painter, const PrintFont& font, PageGlyphs& glyphs_of_page,
                     std::string bytes, double page_width, TRichEdit::TAlignment alignment,
                     double top);
