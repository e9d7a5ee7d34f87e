#include "commands/print_in_ranges.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "commands/print_page.h"
#include "commands/view_texts.h"
#include "editor/rich_edit.h"
#include "platform/processor_count.h"

namespace {

constexpr int kMostRanges = 4;
// Below this much text for each range a thread and the join cost more than they save: a range
// is at least a few dozen pages.
constexpr std::size_t kLeastRangeBytes = 256 * 1024;

// The document's pieces as they stand when the print starts. The ranges' threads read these
// and never the editor; nothing edits the text while the modal progress box is up.
class Pieces {
public:
    explicit Pieces(const TRichEdit& memo) {
        const auto length = static_cast<std::size_t>(memo.TextLength());
        for (std::size_t offset = 0; offset < length;) {
            const std::string_view chunk = memo.ChunkAt(static_cast<int>(offset));
            if (chunk.empty()) {
                break;
            }
            starts_.push_back(offset);
            chunks_.push_back(chunk);
            offset += chunk.size();
        }
    }
    std::string_view At(std::size_t offset) const {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
        if (after == starts_.begin()) {
            return {};
        }
        const auto i = static_cast<std::size_t>(after - starts_.begin() - 1);
        return chunks_[i].substr(std::min(chunks_[i].size(), offset - starts_[i]));
    }

private:
    std::vector<std::size_t> starts_;
    std::vector<std::string_view> chunks_;
};

// What every range is drawn with, the same for all.
struct Setup {
    QPageLayout page_layout;
    int resolution = 0;
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    QString title;
    QString creator;
    QColor color;
    TRichEdit::TAlignment alignment = TRichEdit::TAlignment::Left;
    PrintLines::Chunks chunks;
    double page_width = 0;
    int lines_per_page = 1;
};

// One range: the layout where its first page starts, how many lines it prints (all that are
// left for the last), and the file its engine writes.
struct Range {
    Range(PrintLines start, QFont device_font)
        : lines(std::move(start)), font(std::move(device_font)) {}
    PrintLines lines;
    // Fonts keep what they have looked up for the thread that uses them: each range has its
    // own, made apart from the editor's, which the window goes on painting with.
    QFont font;
    std::size_t line_count = 0;
    bool last = false;
    QTemporaryFile file;
    bool drawn = false;
};

// Draws one range into its file; `stop` is looked at after every page.
void DrawRange(const Setup& setup, const PrintFont& font, Range& range, std::atomic<int>& pages,
               const std::atomic<bool>& stop) {
    QPdfWriter writer(&range.file);
    writer.setPdfVersion(setup.version);
    writer.setResolution(setup.resolution);
    writer.setPageLayout(setup.page_layout);
    writer.setTitle(setup.title);
    writer.setCreator(setup.creator);
    QPainter painter;
    if (!painter.begin(&writer)) {
        return;
    }
    // The layout's tables are shared, read only; the font and its glyphs are this range's own.
    const QFont device_font(range.font, &writer);
    painter.setFont(device_font);
    painter.setPen(setup.color);
    const QRawFont raw = PrintRawFont(device_font);
    PageGlyphs glyphs;
    std::size_t begin = 0;
    std::size_t end = 0;
    int row = 0;
    bool ok = true;
    for (std::size_t drawn = 0;
         (range.last || drawn < range.line_count) && range.lines.Next(begin, end); ++drawn) {
        if (row == setup.lines_per_page) {
            glyphs.Draw(painter, raw);
            ++pages;
            if (stop || !writer.newPage()) {
                ok = false;
                break;
            }
            row = 0;
        }
        DrawPrintedLine(painter, font, glyphs, PrintBytes(setup.chunks, begin, end),
                        setup.page_width, setup.alignment, row * font.line_height);
        ++row;
    }
    glyphs.Draw(painter, raw);
    ++pages;
    range.drawn = painter.end() && ok && range.file.flush() && range.file.error() == QFile::NoError;
}

// A range's file as the join reads it.
pdf_merge::Part PartOf(QFile& file) {
    pdf_merge::Part part;
    part.size = static_cast<std::size_t>(file.size());
    part.read = [&file](std::size_t offset, std::size_t size, std::string& out) {
        out.resize(size);
        return file.seek(static_cast<qint64>(offset)) &&
               file.read(out.data(), static_cast<qint64>(size)) == static_cast<qint64>(size);
    };
    return part;
}

}  // namespace

RangesOutcome PrintPdfInRanges(QWidget* window, const TRichEdit& memo, QPrinter& printer,
                               const PdfMerge& merge) {
    const auto length = static_cast<std::size_t>(memo.TextLength());
    const int count = std::min({kMostRanges, static_cast<int>(platform::UsableProcessors()),
                                static_cast<int>(length / kLeastRangeBytes)});
    if (count < 2 || printer.outputFormat() != QPrinter::PdfFormat ||
        printer.outputFileName().isEmpty() || printer.colorMode() != QPrinter::Color) {
        return RangesOutcome::kSequential;
    }
    printer.setFullPage(true);
    const QString target = printer.outputFileName();
    const Pieces pieces(memo);
    Setup setup;
    setup.page_layout = printer.pageLayout();
    setup.resolution = printer.resolution();
    setup.version = printer.pdfVersion();
    setup.title = printer.docName();
    setup.creator = printer.creator();
    setup.color = memo.FontColor();
    setup.alignment = memo.Alignment();
    setup.chunks = [&pieces](std::size_t offset) { return pieces.At(offset); };
    const QFont device_font(memo.font(), &printer);
    const PrintFont font = PrintFontFor(device_font, printer.resolution());
    const QRectF page(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    setup.page_width = page.width();
    setup.lines_per_page = std::max(1, static_cast<int>(page.height() / font.line_height));

    // Shown at once: while it is up, the window takes no input and nothing reloads the text.
    PrintProgress progress(window, 0);
    progress.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The layout alone, to where each range's first page starts: about as many bytes in each.
    std::vector<std::unique_ptr<Range>> ranges;
    PrintLines lines(setup.chunks, length, font.metrics,
                     static_cast<layout::Fixed>(std::floor(page.width() * layout::kUnit)));
    ranges.push_back(std::make_unique<Range>(lines, QFont(memo.font(), &printer)));
    std::size_t line_count = 0;
    std::size_t range_start = 0;
    int total_pages = 1;
    int row = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    QElapsedTimer since_progress;
    since_progress.start();
    while (lines.Next(begin, end)) {
        if (row == setup.lines_per_page) {
            ++total_pages;
            row = 0;
        }
        ++row;
        ++line_count;
        if (row == setup.lines_per_page && static_cast<int>(ranges.size()) < count &&
            lines.Position() >= length / count * ranges.size()) {
            ranges.back()->line_count = line_count - range_start;
            range_start = line_count;
            ranges.push_back(std::make_unique<Range>(lines, QFont(memo.font(), &printer)));
        }
        if (since_progress.elapsed() >= kPrintProgressIntervalMs) {
            since_progress.start();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (progress.wasCanceled()) {
                return RangesOutcome::kCancelled;
            }
        }
    }
    ranges.back()->line_count = line_count - range_start;
    ranges.back()->last = true;
    // A range that would start at the very end has no lines.
    if (ranges.back()->line_count == 0) {
        ranges.pop_back();
        ranges.back()->last = true;
    }
    if (ranges.size() < 2) {
        return RangesOutcome::kSequential;
    }
    const QString folder = QFileInfo(target).absolutePath();
    for (auto& range : ranges) {
        range->file.setFileTemplate(QDir(folder).filePath(QStringLiteral(".orvanel-print-XXXXXX")));
        if (!range->file.open()) {
            return RangesOutcome::kSequential;
        }
    }

    std::atomic<int> pages_done = 0;
    std::atomic<bool> stop = false;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t finished_count = 0;
    std::vector<std::jthread> threads;
    // However this function is left, the ranges stop and their threads end before what they
    // use goes.
    struct StopOnExit {
        std::atomic<bool>& stop;
        ~StopOnExit() { stop = true; }
    } stop_on_exit{stop};
    for (auto& range : ranges) {
        threads.emplace_back([&, &range = *range] {
            try {
                DrawRange(setup, font, range, pages_done, stop);
            } catch (...) {
                range.drawn = false;
            }
            const std::lock_guard lock(mutex);
            ++finished_count;
            finished.notify_one();
        });
    }
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(kPrintProgressIntervalMs),
                                  [&] { return finished_count == ranges.size(); })) {
                break;
            }
        }
        const int done = std::min(pages_done.load(), total_pages);
        progress.setLabelText(view_texts::kPrintProgress.arg(std::min(done + 1, total_pages)));
        progress.setValue(
            static_cast<int>(static_cast<double>(done) / total_pages * kPrintProgressSteps));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (progress.wasCanceled()) {
            stop = true;
        }
    }
    for (std::jthread& thread : threads) {
        thread.join();
    }
    if (stop) {
        return RangesOutcome::kCancelled;
    }
    if (!std::all_of(ranges.begin(), ranges.end(), [](const auto& r) { return r->drawn; })) {
        return RangesOutcome::kSequential;
    }

    // A folder where only the file itself may be written is left to the print page by page.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        return RangesOutcome::kSequential;
    }
    std::vector<pdf_merge::Part> parts;
    for (auto& range : ranges) {
        parts.push_back(PartOf(range->file));
    }
    const bool joined = merge(parts, [&output](std::string_view bytes) {
        return output.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    });
    if (!joined) {
        if (output.error() != QFileDevice::NoError) {
            throw std::runtime_error("the file cannot be written");
        }
        output.cancelWriting();
        return RangesOutcome::kSequential;
    }
    if (!output.commit()) {
        throw std::runtime_error("the file cannot be written");
    }
    return RangesOutcome::kPrinted;
}
