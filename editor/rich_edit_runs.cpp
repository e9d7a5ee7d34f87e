// An RTF document shown over the surface's own text: its runs as display formats.

#include <algorithm>
#include <map>
#include <tuple>

#include "editor/rich_edit.h"
#include "html/rtf_reader.h"

// Red sits in the lowest byte of the colour: 0xFF8000 is red 0, green 128, blue 255. The size is
// in half points, so 24 becomes 12 points. A font number that the document's table lacks leaves
// the family unset.
QTextCharFormat TRichEdit::RunFormat(const rtf::Document& document, const rtf::Run& run) {
    QTextCharFormat format;
    format.setForeground(
        QColor(run.TextColor & 0xFF, (run.TextColor >> 8) & 0xFF, (run.TextColor >> 16) & 0xFF));
    for (const rtf::FontEntry& font : document.Fonts) {
        if (font.Number == run.Font) {
            format.setFontFamilies({QString::fromLatin1(font.Name)});
        }
    }
    format.setFontPointSize(run.FontSize / 2.0);
    return format;
}

// Gives the lines that hold from to to their runs and leaves the other lines alone. Ends beyond
// the text are cut back to its length.
void TRichEdit::ShowRuns(const rtf::Document& document, size_t from, size_t to) {
    if (colors_.Colorer() != nullptr) {
        ResetColors();
    }
    colors_.ShowGiven();
    using Key = std::tuple<::Color, int, int>;
    // Formats are shared by colour, font number and size in half points. The map is built again
    // from formats_, so a later call reuses the entries and the indexes already handed to other
    // lines stay good.
    std::map<Key, std::uint16_t> interned;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        const QTextCharFormat& f = formats_[i];
        const QColor c = f.foreground().color();
        interned.emplace(Key{static_cast<::Color>(c.red() | (c.green() << 8) | (c.blue() << 16)),
                             static_cast<int>(f.intProperty(QTextFormat::UserProperty)),
                             static_cast<int>(f.fontPointSize() * 2)},
                         static_cast<std::uint16_t>(i));
    }
    const std::size_t length = buffer_.Length();
    const std::size_t first_line = buffer_.LineOfOffset(std::min(from, length));
    const std::size_t last_line = buffer_.LineOfOffset(std::min(to, length));
    const std::vector<rtf::Run>& runs = document.Runs;
    // The binary search relies on the runs being sorted and not overlapping; it skips those that
    // end before the first line.
    auto next = std::partition_point(runs.begin(), runs.end(), [&](const rtf::Run& run) {
        return run.Start + run.Length <= buffer_.LineStart(first_line);
    });
    for (std::size_t line = first_line; line <= last_line; ++line) {
        const std::size_t begin = buffer_.LineStart(line);
        const std::size_t end = buffer_.LineEnd(line);
        std::vector<TLineColorer::Run> shown;
        // Runs are dropped for good once they end before this line. The inner loop has its own
        // iterator because a run can go on over several lines: one from 5 to 30 is cut to 5 to 10
        // on a line ending at 10 and must still be there for the next.
        while (next != runs.end() && next->Start + next->Length <= begin) {
            ++next;
        }
        for (auto run = next; run != runs.end() && run->Start < end; ++run) {
            const std::size_t run_from = std::max(run->Start, begin);
            const std::size_t run_to = std::min(run->Start + run->Length, end);
            if (run_from >= run_to) {
                continue;
            }
            const Key key{run->TextColor, run->Font, run->FontSize};
            auto found = interned.find(key);
            if (found == interned.end()) {
                QTextCharFormat format = RunFormat(document, *run);
                // The font number is stored in the format so that the next call can rebuild its
                // key; DisplayFormatAt takes it out again before handing a format on.
                format.setProperty(QTextFormat::UserProperty, run->Font);
                formats_.push_back(format);
                found =
                    interned.emplace(key, static_cast<std::uint16_t>(formats_.size() - 1)).first;
            }
            const auto start = static_cast<std::uint32_t>(run_from - begin);
            // Neighbouring pieces with the same format become one run, so the line keeps no
            // needless splits.
            if (!shown.empty() && shown.back().Format == found->second &&
                shown.back().Start + shown.back().Length == start) {
                shown.back().Length += static_cast<std::uint32_t>(run_to - run_from);
            } else {
                shown.push_back(
                    {start, static_cast<std::uint32_t>(run_to - run_from), found->second});
            }
        }
        colors_.Show(line, std::move(shown));
    }
    if (!formats_.empty()) {
        // The first format's font sets the measures for the whole display, completed from the
        // widget's font where it leaves something open. Measuring is repeated only if that font
        // changed.
        QFont shown_font = formats_.front().font().resolve(font());
        if (shown_font != display_font_) {
            display_font_ = shown_font;
            UpdateMetrics();
        }
    }
    viewport()->update();
}

QColor TRichEdit::DisplayColorAt(int offset) const {
    return DisplayFormatAt(offset).foreground().color();
}

// An offset outside the text is moved to its nearer end. Colouring is brought up to date just past
// the character before its run is read; with no run there, the editor's own font and colour are
// the answer.
QTextCharFormat TRichEdit::DisplayFormatAt(int offset) const {
    const std::size_t at =
        std::min(static_cast<std::size_t>(std::max(0, offset)), buffer_.Length());
    if (colors_.Active()) {
        const std::size_t line = buffer_.LineOfOffset(at);
        const std::size_t within = at - buffer_.LineStart(line);
        if (colors_.EnsureColored(line, within + 1)) {
            viewport()->update();
        }
        const std::vector<TLineColorer::Run> runs = colors_.RunsOver(line, within, within + 1);
        if (!runs.empty() && runs.front().Start <= within &&
            runs.front().Format < formats_.size()) {
            QTextCharFormat format = formats_[runs.front().Format];
            format.clearProperty(QTextFormat::UserProperty);
            return format;
        }
    }
    QTextCharFormat plain;
    plain.setForeground(FontColor());
    plain.setFont(font());
    return plain;
}
