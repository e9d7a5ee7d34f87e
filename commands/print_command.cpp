#include "commands/print_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "commands/pdf_merge.h"
#include "commands/print_in_ranges.h"
#include "commands/print_layout.h"
#include "commands/print_page.h"
#include "commands/view_texts.h"
#include "editor/rich_edit.h"
#include "platform/memory_reuse.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/texts.h"
#include "ui/window_parts.h"

namespace {

// A print to a file that did not finish leaves no file that looks whole.
void RemoveUnfinishedFile(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QFile::remove(printer.outputFileName());
    }
}

enum class Output { kPrinter, kPreview };

// Lays the text out page by page over the whole paper, straight from the editor's buffer, until
// the end or until the user cancels. A long document printed to a PDF file is drawn in page ranges
// at once; whatever they cannot do goes page by page here. `started` is set once the printer is
// opened: from then on a file printed to is this print's own.
void PrintDocument(const WindowParts& form, QPrinter& printer, Output output, bool& started) {
    TRichEdit& memo = form.editor;
    const auto length = static_cast<std::size_t>(memo.TextLength());
    const PrintLines::Chunks chunks = [&memo](std::size_t offset) {
        return memo.ChunkAt(static_cast<int>(offset));
    };
    printer.setFullPage(true);
    printer.setDocName(
        FromAnsi(PrintJobTitle(PrintBytes(chunks, 0, std::min(length, kPrintJobTitleBytes)))));
    platform::ReuseFreedMemory();
    if (output == Output::kPrinter) {
        switch (PrintPdfInRanges(form.window, memo, printer, pdf_merge::Merge)) {
            case RangesOutcome::kPrinted:
            case RangesOutcome::kCancelled:
                return;
            case RangesOutcome::kSequential:
                break;
        }
    }
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        throw std::runtime_error("the printer cannot be opened");
    }
    started = true;
    const QFont device_font(memo.font(), &printer);
    const PrintFont font = PrintFontFor(device_font, printer.resolution());
    painter.setFont(device_font);
    painter.setPen(memo.FontColor());
    const QRectF page(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    const int lines_per_page = std::max(1, static_cast<int>(page.height() / font.line_height));

    PrintProgress progress(form.window, 500);

    PrintLines lines(chunks, length, font.metrics,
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
            if (!since_progress.isValid() || since_progress.elapsed() >= kPrintProgressIntervalMs) {
                since_progress.start();
                progress.setLabelText(view_texts::kPrintProgress.arg(page_number + 1));
                progress.setValue(static_cast<int>(static_cast<double>(lines.Position()) /
                                                   static_cast<double>(length) *
                                                   kPrintProgressSteps));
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
        DrawPrintedLine(painter, font, glyphs, PrintBytes(chunks, begin, end), page.width(),
                        memo.Alignment(), page.top() + row * font.line_height);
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
