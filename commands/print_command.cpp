#include "commands/print_command.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextOption>
#include <stdexcept>
#include <string>

#include "app/ansi.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "app/texts.h"
#include "commands/print_layout.h"
#include "commands/view_texts.h"

namespace {

// Progress is shown in steps of a thousandth of the text.
constexpr int kProgressSteps = 1000;

Qt::Alignment ToQt(TRichEdit::TAlignment alignment) {
    switch (alignment) {
        case TRichEdit::TAlignment::Center:
            return Qt::AlignHCenter;
        case TRichEdit::TAlignment::Right:
            return Qt::AlignRight;
        case TRichEdit::TAlignment::Left:
            break;
    }
    return Qt::AlignLeft;
}

PrintLines::Advances ByteAdvances(const QFontMetricsF& metrics) {
    PrintLines::Advances advances{};
    for (int byte = 1; byte < 256; ++byte) {
        const QString character = FromAnsi(std::string(1, static_cast<char>(byte)));
        advances[static_cast<size_t>(byte)] = metrics.horizontalAdvance(character);
    }
    return advances;
}

// Lays the text out page by page over the whole paper, until the end or until the user cancels.
void PrintDocument(TForm1& form, QPrinter& printer, const std::string& text) {
    TRichEdit& memo = *form.Memo1;
    printer.setFullPage(true);
    printer.setDocName(FromAnsi(PrintJobTitle(text)));
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        throw std::runtime_error("the printer cannot be opened");
    }
    const QFont font(memo.font(), &printer);
    painter.setFont(font);
    painter.setPen(memo.FontColor());
    const QFontMetricsF metrics(font, &printer);
    const QRectF page(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    const double line_height = metrics.lineSpacing();
    const int lines_per_page = std::max(1, static_cast<int>(page.height() / line_height));
    // Tab stops every half inch, as the editor's control has them.
    const double tab_width = printer.resolution() / 2.0;
    QTextOption option(ToQt(memo.Alignment()));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab_width);

    QProgressDialog progress(view_texts::kPrintProgress.arg(1), view_texts::kPrintCancel, 0,
                             kProgressSteps, &form);
    progress.setWindowTitle(texts::kMessageCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);

    const PrintLines::Advances advances = ByteAdvances(metrics);
    PrintLines lines(text, advances, tab_width, page.width());
    std::string_view line;
    int page_number = 1;
    int row = 0;
    while (lines.Next(line)) {
        if (row == lines_per_page) {
            progress.setLabelText(view_texts::kPrintProgress.arg(page_number + 1));
            progress.setValue(static_cast<int>(static_cast<double>(lines.Position()) /
                                               static_cast<double>(text.size()) * kProgressSteps));
            // The window repaints before the progress box shows; the box takes input once shown.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (progress.wasCanceled()) {
                printer.abort();
                painter.end();
                return;
            }
            if (!printer.newPage()) {
                throw std::runtime_error("the printer refused a new page");
            }
            ++page_number;
            row = 0;
        }
        const QRectF band(page.left(), page.top() + row * line_height, page.width(), line_height);
        painter.drawText(band, FromAnsi(line), option);
        ++row;
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        throw std::runtime_error("the printer failed");
    }
}

}  // namespace

void PrintTextExecute(TForm1& form) {
    try {
        QPrinter printer(QPrinter::HighResolution);
        if (form.Ask().ChoosePrinter(printer)) {
            PrintDocument(form, printer, form.Memo1->Text());
        }
    } catch (...) {
        form.Ask().Message(view_texts::kPrintError, texts::kMessageCaption, MessageIcon::Error,
                           MessageButtons::Ok);
    }
}
