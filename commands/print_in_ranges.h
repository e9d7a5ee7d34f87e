#pragma once

#include <functional>
#include <vector>

#include "commands/pdf_merge.h"

class QPrinter;
class QWidget;
class TRichEdit;

// How a print to a PDF file in page ranges ended.
enum class RangesOutcome {
    kPrinted,    // the whole file is in place
    kCancelled,  // the user cancelled: nothing written, a file of that name kept as it was
    // Not printed, nothing written: the document is too short to share out, or a range could
    // not be drawn or joined; it is for the print page by page.
    kSequential,
};

using PdfMerge =
    std::function<bool(const std::vector<pdf_merge::Part>& parts, const pdf_merge::Writer& write)>;

// Prints the editor's document to the PDF file the printer is set to (its docName the title),
// over the printer's full page, several page ranges at once, each by its own PDF engine on a
// thread of its own, joined by `merge` into a file beside the target that takes its name at the
// end: the same pages, lines and glyphs as the print page by page. The progress box counts the
// pages of all ranges; its cancel stops them all. Throws when the file cannot be written.
RangesOutcome PrintPdfInRanges(QWidget* window, const TRichEdit& memo, QPrinter& printer,
                               const PdfMerge& merge);
