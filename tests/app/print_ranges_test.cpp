// Printing a long document to a PDF file in page ranges at once: the joined file against the
// print page by page, a join that refuses a damaged range, and a cancel.
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "commands/print_in_ranges.h"
#include "editor/rich_edit.h"

namespace {

// Paragraphs of Cyrillic words of several lengths, some wider than the page and some with a
// tab, so that pages, and so ranges, often start inside a wrapped line.
std::string Paragraphs(std::size_t bytes) {
    // The bytes are written as escapes in the editor's single-byte Cyrillic code page, so one byte
    // is one character.
    static const char* const kWords[] = {"\xF1\xEB\xEE\xE2\xEE",
                                         "\xF2\xE5\xEA\xF1\xF2",
                                         "\xEF\xE5\xF7\xE0\xF2\xFC",
                                         "\xE4\xEE\xEC",
                                         "\xEB\xE8\xF1\xF2\xE0\xEC\xE8",
                                         "a",
                                         "word",
                                         "\t-"};
    std::string text;
    // The fixed seed gives the same text on each run, so page counts and range borders can be
    // reproduced.
    unsigned seed = 7;
    int paragraph = 0;
    // The size is checked only between paragraphs, so the text runs past `bytes` by up to one
    // paragraph and always ends with a line break.
    while (text.size() < bytes) {
        text += "\xC0\xE1\xE7\xE0\xF6 " + std::to_string(++paragraph) + ':';
        seed = seed * 1103515245 + 12345;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The remainder is 0 to 119, which gives 3 to 122 words.
        const unsigned words = 3 + (seed >> 16) % 120;
        for (unsigned w = 0; w < words; ++w) {
            seed = seed * 1103515245 + 12345;
            text += ' ';
            text += kWords[(seed >> 16) % std::size(kWords)];
        }
        text += "\r\n";
    }
    return text;
}

// Blocks until the tool ends, for at most two minutes, and returns its standard output only; what
// it writes to standard error is not in the result.
QByteArray Run(const QString& tool, const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(120000);
    if (code != nullptr) {
        *code = process.exitCode();
    }
    return process.readAllStandardOutput();
}

// Takes what follows "Pages:" in pdfinfo's output. Without such a line the result is an empty
// string, whose toInt() is 0.
QString PageCount(const QString& pdf) {
    for (const QByteArray& line : Run("pdfinfo", {pdf}).split('\n')) {
        if (line.startsWith("Pages:")) {
            return QString::fromUtf8(line.mid(6)).trimmed();
        }
    }
    return {};
}

// How many pixels of page `page` differ between the two files' images.
QString PixelsApart(const QString& a, const QString& b, int page, const QString& dir) {
    for (const QString& pdf : {a, b}) {
        // With -singlefile the image is named after the output root without a page number. The
        // root is the PDF's own path, so joined.pdf gives joined.pdf.pgm, and the next page
        // compared overwrites it.
        Run("pdftoppm", {"-r", "60", "-gray", "-f", QString::number(page), "-l",
                         QString::number(page), "-singlefile", pdf, pdf});
    }
    QProcess compare;
    compare.start("compare", {"-metric", "AE", a + ".pgm", b + ".pgm", dir + "/diff.pgm"});
    compare.waitForFinished(60000);
    // compare reports its metric on standard error, so the count is read from there and returned
    // as text; equal pages give "0".
    return QString::fromUtf8(compare.readAllStandardError()).trimmed();
}

// The returned function runs later, when the program asks for a printer, so it holds copies of its
// arguments. A default QPageLayout is not valid and leaves the printer's own page as it is.
std::function<bool(QPrinter&)> PrintTo(const QString& path, QPrinter::ColorMode mode,
                                       const QPageLayout& layout = {}) {
    return [path, mode, layout](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setColorMode(mode);
        if (layout.isValid()) {
            printer.setPageLayout(layout);
        }
        return true;
    };
}

bool ToolsThere() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm", "qpdf", "compare"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return false;
        }
    }
    return true;
}

// Sets one known font for printing; the check of the joined file looks for its name, DejaVuSans,
// among the embedded fonts.
void UsePrintFont(TForm1& form) {
    QFont font = form.Memo1->font();
    font.setFamily("DejaVu Sans");
    font.setPointSize(12);
    form.Memo1->setFont(font);
}

// Serves a part's bytes with `damage` done to them.
pdf_merge::Part Damaged(const pdf_merge::Part& part,
                        const std::function<void(std::string&)>& damage) {
    // The bytes are shared with the read function below, which keeps them alive after this
    // function returns and in each copy of the part.
    auto bytes = std::make_shared<std::string>();
    part.read(0, part.size, *bytes);
    damage(*bytes);
    pdf_merge::Part damaged;
    damaged.size = bytes->size();
    damaged.read = [bytes](std::size_t offset, std::size_t size, std::string& out) {
        // The offset is compared first so that the subtraction can't wrap below zero, and no sum
        // is formed that could overflow. Of 100 bytes, offset 90 with size 20 fails, as only 10
        // are left.
        if (offset > bytes->size() || bytes->size() - offset < size) {
            return false;
        }
        out.assign(*bytes, offset, size);
        return true;
    };
    return damaged;
}

// Hidden files must be listed too: a name that starts with a dot, as ".orvanel-print" does, would
// otherwise go unseen and the checks for leftovers would pass regardless.
QStringList LeftOver(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class PrintRangesTest : public QObject {
    Q_OBJECT

private slots:
    void joinedFileIsThePrintPageByPage_data();
    void joinedFileIsThePrintPageByPage();
    void damagedRangeIsRefused_data();
    void damagedRangeIsRefused();
    void cancelLeavesNoFile();
};

void PrintRangesTest::joinedFileIsThePrintPageByPage_data() {
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<int>("alignment");
    QTest::newRow("the printer's own page, left")
        << QPageLayout() << static_cast<int>(TRichEdit::TAlignment::Left);
    QTest::newRow("A5 across, centred")
        << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20))
        << static_cast<int>(TRichEdit::TAlignment::Center);
}

void PrintRangesTest::joinedFileIsThePrintPageByPage() {
    QFETCH(QPageLayout, layout);
    QFETCH(int, alignment);
    if (!ToolsThere()) {
        QSKIP("poppler-utils, qpdf or imagemagick is not installed");
    }
    AppFixture app;
    TForm1& form = app.Start();
    UsePrintFont(form);
    form.Memo1->SetText(Paragraphs(1200 * 1024));
    form.Memo1->SetAlignment(static_cast<TRichEdit::TAlignment>(alignment));
    // Grey prints go page by page: the same document that way is the reference.
    const QString joined = app.Path("joined.pdf");
    const QString single = app.Path("single.pdf");
    app.dialogs.printers.push_back(PrintTo(joined, QPrinter::Color, layout));
    app.dialogs.printers.push_back(PrintTo(single, QPrinter::GrayScale, layout));
    Trigger(form, "PrintText");
    Trigger(form, "PrintText");
    QVERIFY(app.dialogs.asked.isEmpty());

    int code = -1;
    Run("qpdf", {"--check", joined}, &code);
    // qpdf ends with a code other than 0 for warnings as well as for errors, so the joined file
    // must give neither.
    QCOMPARE(code, 0);
    // More than one range: each embedded its own subset of the font.
    QVERIFY(Run("pdffonts", {joined}).count("DejaVuSans") >= 2);
    const QString pages = PageCount(single);
    // Guards the comparisons that follow: a page count that could not be read becomes 0 and fails
    // here, before two empty counts could be taken for equal.
    QVERIFY(pages.toInt() > 200);
    QCOMPARE(PageCount(joined), pages);
    // The text is compared over the whole document, the drawn image only on the first, middle and
    // last page, since each image takes several runs of outside tools.
    QVERIFY(Run("pdftotext", {joined, "-"}) == Run("pdftotext", {single, "-"}));
    for (const int page : {1, pages.toInt() / 2, pages.toInt()}) {
        QCOMPARE(PixelsApart(joined, single, page, app.dir.path()), "0");
    }
}

void PrintRangesTest::damagedRangeIsRefused_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a catalog of another kind") << "catalog";
    QTest::newRow("a stream without its end") << "stream";
    QTest::newRow("a reference of another generation") << "generation";
}

void PrintRangesTest::damagedRangeIsRefused() {
    QFETCH(QString, damage);
    AppFixture app;
    TForm1& form = app.Start();
    UsePrintFont(form);
    form.Memo1->SetText(Paragraphs(600 * 1024));
    const auto replace_first = [](std::string& bytes, const std::string& from,
                                  const std::string& to) {
        // The search starts at the first object, past the file's header. If there is no " obj" or
        // no `from` after it, `at` is npos and the check fails.
        const std::size_t at = bytes.find(from, bytes.find(" obj"));
        QVERIFY(at != std::string::npos);
        // Each pair of strings used below is equally long, so no byte after the change moves and
        // the offsets in the file's cross-reference table stay right. The damage is then the
        // changed word alone.
        bytes.replace(at, from.size(), to);
    };
    const std::function<void(std::string&)> harm = [&](std::string& bytes) {
        if (damage == "cut") {
            // The end of a PDF holds the pointer to its cross-reference table, which this cut
            // takes away.
            bytes.resize(bytes.size() - 200);
        } else if (damage == "catalog") {
            replace_first(bytes, "/Type /Catalog", "/Type /Katalog");
        } else if (damage == "stream") {
            replace_first(bytes, "endstream", "endstreaX");
        } else {
            replace_first(bytes, " 0 R", " 1 R");
        }
    };
    const QString target = app.Path("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    int merged_parts = 0;
    // The joining step is passed in as a function, so the test can get between the printing of the
    // ranges and their joining and harm a range there.
    const auto outcome = PrintPdfInRanges(
        &form, *form.Memo1, printer,
        [&](const std::vector<pdf_merge::Part>& parts, const pdf_merge::Writer& write) {
            merged_parts = static_cast<int>(parts.size());
            std::vector<pdf_merge::Part> given = parts;
            // Only the last range is harmed, so the join meets good ranges before the bad one and
            // still must leave no output behind.
            given.back() = Damaged(parts.back(), harm);
            return pdf_merge::Merge(given, write);
        });
    // Shows that the joining step was reached at all, and with more than one range; otherwise a
    // sequential outcome would prove nothing about the damage.
    QVERIFY(merged_parts >= 2);
    // Left for the print page by page, with nothing written.
    QCOMPARE(outcome, RangesOutcome::kSequential);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(LeftOver(app.dir.path()).filter(".orvanel-print"), QStringList());

    // The same ranges undamaged join.
    const auto joined = PrintPdfInRanges(&form, *form.Memo1, printer, pdf_merge::Merge);
    QCOMPARE(joined, RangesOutcome::kPrinted);
    int code = -1;
    Run("qpdf", {"--check", target}, &code);
    QCOMPARE(code, 0);
}

void PrintRangesTest::cancelLeavesNoFile() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    UsePrintFont(form);
    form.Memo1->SetText(Paragraphs(3 * 1024 * 1024));
    // Cancelled once the ranges have drawn some pages.
    bool cancelled = false;
    // Trigger returns only when printing is over, so the cancel has to come from within: the timer
    // fires whenever the printing code lets events run. It is declared after `cancelled`, which
    // its handler refers to, and so is destroyed first.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = form.findChild<QProgressDialog*>();
        // The dialog may not exist yet, or may stand at 0, on early ticks; `cancelled` keeps later
        // ticks from cancelling again.
        if (progress != nullptr && progress->value() > 0 && !cancelled) {
            cancelled = true;
            progress->cancel();
        }
    });
    poll.start(5);
    const QString target = app.Path("out.pdf");
    app.dialogs.printers.push_back(PrintTo(target, QPrinter::Color));
    Trigger(form, "PrintText");
    // Fails if printing ended before a tick saw progress, which is why the document is made as
    // long as 3 MiB.
    QVERIFY(cancelled);
    QVERIFY(app.dialogs.asked.isEmpty());
    QVERIFY(form.findChild<QProgressDialog*>() == nullptr);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(LeftOver(app.dir.path()).filter(".orvanel-print"), QStringList());
}

QTEST_MAIN(PrintRangesTest)
#include "print_ranges_test.moc"
