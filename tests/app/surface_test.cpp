/*
 * Drives a TRichEdit through its public calls and through hand-made Qt events, and holds the
 * result against an independent answer: Qt's own text layout, a reference line breaker, a string
 * edited in step, or a painting of the whole view. Tests that need an editor build their own, and
 * those that depend on size or painting wait until its window is exposed. Offsets count bytes of a
 * one-byte code page, with the "\r\n" of a line break taking two. Where screen lines or the
 * horizontal range are worked out in idle time, a test first waits for Settling() to turn false,
 * since the numbers are exact only then.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest>
#include <random>

#include "editor/rich_edit.h"
#include "layout/text_layout.h"
#include "tests/app/screen_grab.h"
#include "tests/layout/reference_wrap.h"

using namespace std::string_literals;

using reference::RandomLine;
using reference::ReferenceBreaks;

namespace {

// Gives the number of the screen line an offset falls on, so with wrapping on, one line of the
// document can account for several numbers.
int Screen(const TRichEdit& edit, int offset) {
    return edit.LineFromChar(offset);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test of its own: it fills the table for the slot of the same name, which then runs once
// per row. The class keeps no members, so no test depends on what another left behind. A new test
// has to be declared under private slots, or it is compiled and never run.
class SurfaceTest : public QObject {
    Q_OBJECT

private slots:
    void wrapMatchesTheTextEngineOnPlainWords_data();
    void wrapMatchesTheTextEngineOnPlainWords();
    void screenLinesAreCountedExactlyAndTheCountingStops();
    void aLongLineKeepsItsScreenLinesExactAfterEdits();
    void keys_data();
    void keys();
    void mouseClicksSelectCharactersWordsAndLines();
    void mouseSelectsByWordsAndLines_data();
    void mouseSelectsByWordsAndLines();
    void dragSelectsAndDropInsertsText();
    void inputMethodCommitsInTheCodePage();
    void ctrlWithAltTypesButCtrlAloneDoesNot();
    void bothScrollBarsAreAlwaysShownWhenAskedFor();
    void withoutWrapTheScanForTheWidestLineEnds();
    void withoutWrapTheRangeFollowsTheWidestLine_data();
    void withoutWrapTheRangeFollowsTheWidestLine();
    void chunksSpellTheText();
    void accessibleTextIsHandedOutInStretches();
    void pageDownMovesCaretAndViewTogether();
    void wheelScrollsThePixelsAndShowsWhatAFullPaintShows_data();
    void wheelScrollsThePixelsAndShowsWhatAFullPaintShows();
    void editsInALongLineShowWhatAFullPaintShows_data();
    void editsInALongLineShowWhatAFullPaintShows();
    void randomKeysAndEditsKeepTheLinesConsistent();
};

// An empty joints column means plain words only. Otherwise each character in it may join two parts
// of a word, which adds places where a line may break inside the word. Widths are in pixels.
void SurfaceTest::wrapMatchesTheTextEngineOnPlainWords_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("joints");
    QTest::newRow("mono") << "DejaVu Sans Mono" << 173 << "";
    QTest::newRow("sans") << "DejaVu Sans" << 211 << "";
    QTest::newRow("mono, compounds and paths") << "DejaVu Sans Mono" << 173 << "-/";
    // The text engine keeps a glyph's ink inside the line, and a slash leans out past its advance.
    QTest::newRow("sans, compounds") << "DejaVu Sans" << 97 << "-";
}

// Builds 30 random lines per row, lets QTextLayout wrap each at the given width, and expects
// layout::Breaks to name the same offsets. No editor is shown; only its metrics for the font are
// used.
void SurfaceTest::wrapMatchesTheTextEngineOnPlainWords() {
    QFETCH(QString, family);
    QFETCH(int, width);
    QFETCH(QString, joints);
    // The editor shows text without kerning, so that a line is as wide as its characters.
    QFont font(family, 11);
    // Both sides must measure the same font object, so kerning goes off before the metrics are
    // taken and before the font is handed to QTextLayout.
    font.setKerning(false);
    const layout::Metrics metrics = TRichEdit::MetricsOf(font);
    // The fixed seed gives the same sequence of numbers on each run, so a failing line comes back
    // when the test is repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        std::string line;
        for (int w = 0; w < 30; ++w) {
            // A word is one letter repeated 1 to 9 times.
            line += std::string(1 + random() % 9, static_cast<char>('a' + random() % 26));
            // Parts of a word joined by a hyphen or a slash.
            if (!joints.isEmpty() && random() % 2 == 0) {
                // The test for an empty joints string comes first in the condition, so the
                // remainder here is never taken by zero.
                line += joints.at(static_cast<qsizetype>(random() % joints.size())).toLatin1();
                line += std::string(1 + random() % 6, static_cast<char>('a' + random() % 26));
            }
            line += ' ';
        }
        QTextLayout engine(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())),
                           font);
        QTextOption option;
        // Breaks between words where it can and inside a word only when the word alone is wider
        // than the line. The narrow rows need the second part: two parts with a hyphen can reach 9
        // + 1 + 6 = 16 characters.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        engine.setTextOption(option);
        std::vector<std::uint32_t> expected;
        engine.beginLayout();
        for (QTextLine text_line = engine.createLine(); text_line.isValid();
             text_line = engine.createLine()) {
            // The width has to be set before the next createLine() call, because it decides how
            // much text this line takes and so where the next one starts.
            text_line.setLineWidth(width);
            // A break is the offset at which a screen line after the first begins. The line that
            // starts at 0 adds none, so a text wrapped into four screen lines gives three breaks.
            if (text_line.textStart() > 0) {
                expected.push_back(static_cast<std::uint32_t>(text_line.textStart()));
            }
        }
        engine.endLayout();
        // Breaks takes its width in layout units, so the pixels are multiplied by kUnit.
        QCOMPARE(layout::Breaks(metrics, static_cast<layout::Fixed>(width) * layout::kUnit, line),
                 expected);
    }
}

// Adds up screen lines and offsets over 3000 random lines with the reference breaker and compares
// the running sums with what the editor answers in both directions, from offset to line and from
// line to offset.
void SurfaceTest::screenLinesAreCountedExactlyAndTheCountingStops() {
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans", 10));
    edit.resize(260, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::mt19937 random(11);
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        lines.push_back(RandomLine(random, random() % 30));
        text += lines.back() + "\r\n";
    }
    // Takes off the last "\r\n". Left in place, it would open one more, empty line at the end, and
    // the final count would be one short of the editor's.
    text.resize(text.size() - 2);
    edit.SetText(text);
    // The counting of screen lines out of view runs while the editor is idle, and ends.
    QVERIFY(QTest::qWaitFor([&] { return !edit.Settling(); }, 10000));
    const layout::Metrics metrics = TRichEdit::MetricsOf(edit.font());
    // The editor wraps one pixel inside its formatting rectangle, so the reference gets the same
    // reduced width, in layout units.
    const layout::Fixed room =
        static_cast<layout::Fixed>(edit.FormattingRect().width() - 1) * layout::kUnit;
    int screen = 0;
    int offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::uint32_t> breaks = ReferenceBreaks(metrics, room, lines[i]);
        // Only every 97th line is compared, yet the sums take in all of them. A miscount in any
        // line shifts what follows, so it shows at the next comparison or in the totals after the
        // loop.
        if (i % 97 == 0) {
            QCOMPARE(Screen(edit, offset), screen);
            QCOMPARE(edit.LineIndex(screen), offset);
            if (!breaks.empty()) {
                // When the line wraps, its second screen line has to start at the first break,
                // counted from the start of the line.
                QCOMPARE(edit.LineIndex(screen + 1), offset + static_cast<int>(breaks[0]));
            }
        }
        // A line with n breaks fills n + 1 screen lines, so an empty one still counts as one. The
        // 2 added to the offset is the "\r\n".
        screen += static_cast<int>(breaks.size()) + 1;
        offset += static_cast<int>(lines[i].size()) + 2;
    }
    // Screen lines are numbered from 0, so the total is the first number that has no line, and
    // LineIndex answers -1 for it.
    QCOMPARE(edit.LineIndex(screen), -1);
    // The scroll bar counts screen lines: its maximum is the highest first line, and a page more
    // reaches the end of the document.
    QCOMPARE(edit.verticalScrollBar()->maximum() + edit.verticalScrollBar()->pageStep(), screen);
}

// Makes 40 random edits in one line of the document and applies each to a plain string as well.
// After every edit the text, the number of screen lines and a sample of their starts must agree
// with a fresh wrap of that string.
void SurfaceTest::aLongLineKeepsItsScreenLinesExactAfterEdits() {
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans Mono", 10));
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::mt19937 random(5);
    std::string line = RandomLine(random, 3000);
    edit.SetText(line);
    const layout::Metrics metrics = TRichEdit::MetricsOf(edit.font());
    const layout::Fixed room =
        static_cast<layout::Fixed>(edit.FormattingRect().width() - 1) * layout::kUnit;
    for (int round = 0; round < 40; ++round) {
        const auto at = static_cast<int>(random() % (line.size() + 1));
        // Pending events run between placing the caret and the edit, so painting and other queued
        // work can take place in the middle of the sequence too.
        edit.SetSelStart(at);
        QApplication::processEvents();
        // At the very end there is nothing to delete, so that position goes to the insertion
        // below.
        if (random() % 2 == 0 && at < static_cast<int>(line.size())) {
            const int length = 1 + static_cast<int>(random() % 5);
            edit.SetSelLength(length);
            edit.ClearSelection();
            // The length may reach past the end: at 8 in a text of 10 bytes, a length of 5 erases
            // 2. std::string::erase stops at the end, and the editor's selection has to do the
            // same for the texts to stay equal.
            line.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
        } else {
            const std::string piece = random() % 2 == 0 ? " " : "wordy";
            edit.SetSelText(piece);
            line.insert(static_cast<std::size_t>(at), piece);
        }
        QCOMPARE(edit.Text(), line);
        const std::vector<std::uint32_t> breaks = ReferenceBreaks(metrics, room, line);
        // The end of the text lies on the last screen line, whose number equals the count of
        // breaks.
        QCOMPARE(edit.LineFromChar(static_cast<int>(line.size())), static_cast<int>(breaks.size()));
        for (std::size_t b = 0; b < breaks.size(); b += 13) {
            QCOMPARE(edit.LineIndex(static_cast<int>(b + 1)), static_cast<int>(breaks[b]));
        }
    }
}

// Each row gives a text, a caret offset, the keys to press one after another, and the text and
// selection expected afterwards. In "one two\r\nthree four" the first line ends at 7, the second
// starts at 9 and the text ends at 19, which is where most of the numbers below come from.
void SurfaceTest::keys_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("sel_start");
    QTest::addColumn<int>("sel_length");
    const QByteArray two("one two\r\nthree four");
    // The two bytes of a line break are one step for the caret, so it goes from 7 to 9 and never
    // rests at 8.
    QTest::newRow("right over a line break")
        << two << 7 << QKeySequence(Qt::Key_Right) << two << 9 << 0;
    QTest::newRow("left over a line break")
        << two << 9 << QKeySequence(Qt::Key_Left) << two << 7 << 0;
    QTest::newRow("shift right selects")
        << two << 0 << QKeySequence(Qt::SHIFT | Qt::Key_Right) << two << 0 << 1;
    QTest::newRow("ctrl right to the next word")
        << two << 0 << QKeySequence(Qt::CTRL | Qt::Key_Right) << two << 4 << 0;
    QTest::newRow("ctrl left to the word's start")
        << two << 6 << QKeySequence(Qt::CTRL | Qt::Key_Left) << two << 4 << 0;
    // A step by word goes to the start of the next word, so the selection takes the space with it:
    // "one " is 4 bytes.
    QTest::newRow("ctrl shift right selects a word")
        << two << 0 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right) << two << 0 << 4;
    QTest::newRow("home") << two << 13 << QKeySequence(Qt::Key_Home) << two << 9 << 0;
    QTest::newRow("end") << two << 10 << QKeySequence(Qt::Key_End) << two << 19 << 0;
    QTest::newRow("shift end selects")
        << two << 4 << QKeySequence(Qt::SHIFT | Qt::Key_End) << two << 4 << 3;
    QTest::newRow("ctrl home") << two << 15 << QKeySequence(Qt::CTRL | Qt::Key_Home) << two << 0
                               << 0;
    QTest::newRow("ctrl end") << two << 2 << QKeySequence(Qt::CTRL | Qt::Key_End) << two << 19 << 0;
    QTest::newRow("ctrl shift home")
        << two << 11 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Home) << two << 0 << 11;
    // Offset 2 is column 2 of the first line; the same column of the second line is 9 + 2 = 11.
    QTest::newRow("down keeps the column")
        << two << 2 << QKeySequence(Qt::Key_Down) << two << 11 << 0;
    QTest::newRow("up keeps the column") << two << 12 << QKeySequence(Qt::Key_Up) << two << 3 << 0;
    QTest::newRow("up on the first line keeps the column")
        << two << 2 << QKeySequence(Qt::Key_Up) << two << 2 << 0;
    QTest::newRow("down on the last line keeps the column")
        << two << 12 << QKeySequence(Qt::Key_Down) << two << 12 << 0;
    QTest::newRow("shift up on the first line selects nothing")
        << two << 5 << QKeySequence(Qt::SHIFT | Qt::Key_Up) << two << 5 << 0;
    // The wanted column must be kept apart from the caret's place. From column 5 the first Down
    // stops at the end of "ab", offset 10, the second Down has nowhere to go, and Up must return
    // to column 5 instead of column 2.
    QTest::newRow("the column outlives a stop at the last line")
        << QByteArray("abcdef\r\nab") << 5 << QKeySequence(Qt::Key_Down, Qt::Key_Down, Qt::Key_Up)
        << QByteArray("abcdef\r\nab") << 5 << 0;
    // The selection runs over the break to the start of the second line: 7 characters and 2 bytes
    // of "\r\n" make 9.
    QTest::newRow("shift down selects")
        << two << 0 << QKeySequence(Qt::SHIFT | Qt::Key_Down) << two << 0 << 9;
    QTest::newRow("backspace joins lines")
        << two << 9 << QKeySequence(Qt::Key_Backspace) << QByteArray("one twothree four") << 7 << 0;
    QTest::newRow("delete joins lines")
        << two << 7 << QKeySequence(Qt::Key_Delete) << QByteArray("one twothree four") << 7 << 0;
    // Backwards, only "two" goes and the space before it stays, which leaves the caret at 4.
    // Ctrl+Delete in the next row takes the space after the word as well.
    QTest::newRow("ctrl backspace a word") << two << 7 << QKeySequence(Qt::CTRL | Qt::Key_Backspace)
                                           << QByteArray("one \r\nthree four") << 4 << 0;
    QTest::newRow("ctrl delete a word") << two << 0 << QKeySequence(Qt::CTRL | Qt::Key_Delete)
                                        << QByteArray("two\r\nthree four") << 0 << 0;
    // Enter puts in both bytes of the line break, so the caret moves from 3 to 5.
    QTest::newRow("enter breaks the line") << two << 3 << QKeySequence(Qt::Key_Return)
                                           << QByteArray("one\r\n two\r\nthree four") << 5 << 0;
    QTest::newRow("tab goes into the text")
        << two << 0 << QKeySequence(Qt::Key_Tab) << QByteArray("\tone two\r\nthree four") << 1 << 0;
    QTest::newRow("typing replaces the selection")
        << two << 0 << QKeySequence(Qt::SHIFT | Qt::Key_End, QKeyCombination(Qt::Key_X))
        << QByteArray("x\r\nthree four") << 1 << 0;
    // The two letters typed in a row form one undo step, so a single Ctrl+Z brings back the
    // original text and caret.
    QTest::newRow("undo of typing")
        << two << 0
        << QKeySequence(QKeyCombination(Qt::Key_A), QKeyCombination(Qt::Key_B),
                        Qt::CTRL | Qt::Key_Z)
        << two << 0 << 0;
    QTest::newRow("select all") << two << 3 << QKeySequence(Qt::CTRL | Qt::Key_A) << two << 0 << 19;
    // Both lines fit on one page, so there is nothing to scroll. The caret goes to the last line,
    // or for Page Up to the first, and stays in its column.
    QTest::newRow("page down on the last page keeps the column")
        << two << 2 << QKeySequence(Qt::Key_PageDown) << two << 11 << 0;
    QTest::newRow("page up on the first page keeps the column")
        << two << 12 << QKeySequence(Qt::Key_PageUp) << two << 3 << 0;
}

// Sets the text and caret, sends the row's keys one by one, and compares text and selection. It
// also checks that OnChange is called when the text is edited and stays silent when only the caret
// or selection moves.
void SurfaceTest::keys() {
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(QKeySequence, keys);
    QFETCH(QByteArray, after);
    QFETCH(int, sel_start);
    QFETCH(int, sel_length);
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans Mono", 10));
    edit.resize(400, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText(text.toStdString());
    edit.SetSelStart(caret);
    int changes = 0;
    // The handler is set after SetText and SetSelStart, so only what the keys do is counted.
    edit.OnChange = [&] { ++changes; };
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination key = keys[i];
        // A key event carries the typed text apart from the key code. Plain letters get theirs in
        // lower case, so Key_X gives 'a' + 23 = 'x'. Keys with a modifier and keys such as Tab or
        // Return carry an empty string, and the editor has to act on the key code.
        const QString typed = key.keyboardModifiers() == Qt::NoModifier && key.key() >= Qt::Key_A &&
                                      key.key() <= Qt::Key_Z
                                  ? QString(QChar(u'a' + (key.key() - Qt::Key_A)))
                                  : QString();
        QTest::sendKeyEvent(QTest::Click, &edit, key.key(), typed, key.keyboardModifiers());
    }
    QCOMPARE(QByteArray::fromStdString(edit.Text()), after);
    QCOMPARE(edit.SelStart(), sel_start);
    QCOMPARE(edit.SelLength(), sel_length);
    // A changed text must have been reported, and an unchanged one must not. The undo row is the
    // exception: its text ends as it began, though it changed on the way.
    QCOMPARE(changes > 0, after != text || keys.toString().contains("Ctrl+Z"));
}

// Clicks at the same point in turn: one places the caret, a Shift+click extends from it, a double
// click takes the word, and a further click takes the whole line with its break.
void SurfaceTest::mouseClicksSelectCharactersWordsAndLines() {
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans Mono", 10));
    edit.resize(400, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText("alpha beta gamma\r\nsecond line");
    const QRect beta = edit.CaretRect(8);
    // One pixel to the right of the caret's place is nearer to offset 8 than to 9, so the click
    // resolves to 8.
    const QPoint inside(beta.left() + 1, beta.center().y());
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(edit.SelStart(), 8);
    QCOMPARE(edit.SelLength(), 0);
    // The second line starts at 18, so offset 20 is its third character. The selection from 8 to
    // 20 crosses the break and has length 12, its two bytes included.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(edit.CaretRect(20).left() + 1, edit.CaretRect(20).center().y()));
    QCOMPARE(edit.SelStart(), 8);
    QCOMPARE(edit.SelLength(), 12);
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(edit.SelText(), "beta"s);
    // Coming right after the double click and at the same point, this single click counts as the
    // third of a triple click.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(edit.SelText(), "alpha beta gamma\r\n"s);
}

// Each row: the document, where a double click falls, what follows it ("drag" with the button
// still held, "shift" for a Shift+click, "triple" for a third click, then "drag") and where, and
// the selection it ends in.
void SurfaceTest::mouseSelectsByWordsAndLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("double_at");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<QList<int>>("at");
    QTest::addColumn<QByteArray>("selected");
    const QByteArray words("alpha beta gamma delta");
    // "beta" spans 6 to 10 and "delta" 17 to 22. The double click at 8 and the drag to 19 both
    // land inside a word, and the selection widens to the outer edges of the two.
    QTest::newRow("a drag after a double click goes word by word")
        << words << 8 << QStringList{"drag"} << QList<int>{19} << QByteArray("beta gamma delta");
    // The word first clicked belongs to the selection whichever way the drag goes. If the anchor
    // were only the near edge of "gamma", dragging left would lose the word.
    QTest::newRow("backwards, the double-clicked word stays")
        << words << 13 << QStringList{"drag"} << QList<int>{2} << QByteArray("alpha beta gamma");
    // The drag first reaches "delta" and then returns into "beta". The selection must shrink again
    // to the anchor word and not keep what it covered before.
    QTest::newRow("back inside the word, the word alone")
        << words << 8 << QStringList{"drag", "drag"} << QList<int>{19, 7} << QByteArray("beta");
    QTest::newRow("onto the next line")
        << QByteArray("alpha beta\r\ngamma delta") << 8 << QStringList{"drag"} << QList<int>{14}
        << QByteArray("beta\r\ngamma");
    QTest::newRow("shift+click after a double click snaps to words")
        << words << 8 << QStringList{"shift"} << QList<int>{19} << QByteArray("beta gamma delta");
    QTest::newRow("shift+click before the word keeps it")
        << words << 8 << QStringList{"shift"} << QList<int>{2} << QByteArray("alpha beta");
    QTest::newRow("a triple click takes the line break")
        << QByteArray("alpha beta\r\ngamma") << 8 << QStringList{"triple"} << QList<int>{8}
        << QByteArray("alpha beta\r\n");
    QTest::newRow("the last line has none")
        << QByteArray("alpha\r\nbeta gamma") << 8 << QStringList{"triple"} << QList<int>{8}
        << QByteArray("beta gamma");
    // "two" starts at 5, so 6 lies in the second line. Both lines are taken whole, each with its
    // break.
    QTest::newRow("a drag after a triple click goes line by line")
        << QByteArray("one\r\ntwo\r\nthree") << 1 << QStringList{"triple", "drag"}
        << QList<int>{1, 6} << QByteArray("one\r\ntwo\r\n");
}

// Sends the mouse events by hand, because the button must stay down after the double click for a
// drag to follow; QTest::mouseDClick ends with a release. The steps of the row are then played in
// order, and only the final selection is compared.
void SurfaceTest::mouseSelectsByWordsAndLines() {
    QFETCH(QByteArray, text);
    QFETCH(int, double_at);
    QFETCH(QStringList, then);
    QFETCH(QList<int>, at);
    QFETCH(QByteArray, selected);
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans Mono", 10));
    edit.resize(400, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText(text.toStdString());
    // Turns an offset into a point just right of its caret place and halfway down its line. It
    // asks the editor at each call, so the point fits the view as it is at that moment.
    const auto point = [&](int offset) {
        const QRect rect = edit.CaretRect(offset);
        return QPointF(rect.left() + 1, rect.center().y());
    };
    // The events a real double click sends, the button left down after the second press.
    Qt::MouseButtons held = Qt::LeftButton;
    const auto send = [&](QEvent::Type type, QPointF where, Qt::KeyboardModifiers modifiers) {
        // An event names the button that caused it and, apart from that, the buttons down after
        // it. A move is caused by none, while held still says whether the left one is down. So
        // held must be updated before each press or release is sent.
        QMouseEvent event(type, where, edit.viewport()->mapToGlobal(where),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          modifiers);
        QApplication::sendEvent(edit.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, point(double_at), {});
    held = Qt::NoButton;
    send(QEvent::MouseButtonRelease, point(double_at), {});
    held = Qt::LeftButton;
    send(QEvent::MouseButtonPress, point(double_at), {});
    send(QEvent::MouseButtonDblClick, point(double_at), {});
    for (qsizetype i = 0; i < then.size(); ++i) {
        if (then[i] == "drag") {
            send(QEvent::MouseMove, point(at[i]), {});
            continue;
        }
        // Every step except a drag starts with a new press, so the button still down from the
        // double click is let go first, at the place where it was pressed.
        held = Qt::NoButton;
        send(QEvent::MouseButtonRelease, point(double_at), {});
        held = Qt::LeftButton;
        if (then[i] == "shift") {
            // The Shift key reaches the editor before the click does.
            QTest::keyPress(&edit, Qt::Key_Shift);
            send(QEvent::MouseButtonPress, point(at[i]), Qt::ShiftModifier);
        } else {
            send(QEvent::MouseButtonPress, point(at[i]), Qt::NoModifier);
        }
    }
    held = Qt::NoButton;
    send(QEvent::MouseButtonRelease, point(at.back()), {});
    QCOMPARE(QByteArray::fromStdString(edit.SelText()), selected);
}

// Drags by hand over part of a line, then drops text that comes from outside and checks the
// insertion, its encoding and the change report.
void SurfaceTest::dragSelectsAndDropInsertsText() {
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans Mono", 10));
    edit.resize(400, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText("drag over these words");
    const auto at = [&](int offset) {
        const QRect rect = edit.CaretRect(offset);
        return QPoint(rect.left() + 1, rect.center().y());
    };
    QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, at(5));
    // The move names the left button as held, which is what makes it a drag. From 5 to 10 it
    // covers "over" and the space after it: a drag after a single press goes by characters, not by
    // words.
    QMouseEvent move(QEvent::MouseMove, at(10), edit.viewport()->mapToGlobal(at(10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, at(10));
    QCOMPARE(edit.SelText(), "over "s);

    // Text dropped from another program goes in where it is dropped, as the code page has it.
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    QMimeData data;
    data.setText(QString::fromUtf8("Жä"));
    // A drop is offered to a widget with an enter event first, and the editor has to accept that
    // one before the drop is sent.
    QDragEnterEvent enter(at(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at(0)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
    // "Ж" has a place in the code page and becomes the byte C6; "ä" has none and becomes a
    // question mark. Both go in at offset 0, and the whole drop is reported as one change.
    QCOMPARE(edit.Text(), "\xC6?drag over these words"s);
    QCOMPARE(changes, 1);
}

// Plays an input method in two steps. Text still being composed must leave the document alone; the
// committed text goes in at the caret, converted to the code page.
void SurfaceTest::inputMethodCommitsInTheCodePage() {
    TRichEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText("ab");
    edit.SetSelStart(1);
    QInputMethodEvent preedit(QStringLiteral("´"), {});
    QApplication::sendEvent(&edit, &preedit);
    QCOMPARE(edit.Text(), "ab"s);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("щ€"));
    QApplication::sendEvent(&edit, &commit);
    // The literal is split because a hex escape takes as many hex digits as follow it: written in
    // one piece, the "b" would be read as part of \x88.
    QCOMPARE(edit.Text(),
             "a\xF9\x88"
             "b"s);
    QCOMPARE(edit.SelStart(), 3);
    // The input method asks for the surrounding text in Unicode, so the bytes must be converted
    // back on the way out.
    QCOMPARE(edit.inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("aщ€b"));
}

// The AltGr key can arrive as Ctrl and Alt together, so such a key with text is typing: the euro
// sign goes in as the byte 88. Ctrl alone marks a command, and its "q" must not reach the text.
void SurfaceTest::ctrlWithAltTypesButCtrlAloneDoesNot() {
    TRichEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_E, QString::fromUtf8("€"),
                        Qt::ControlModifier | Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_Q, QStringLiteral("q"), Qt::ControlModifier);
    QCOMPARE(edit.Text(), "\x88"s);
}

// The text is far too short to need scrolling, so the bars can be visible only because the style
// asks for them. Changing the style must take effect at once, with the text already set.
void SurfaceTest::bothScrollBarsAreAlwaysShownWhenAskedFor() {
    TRichEdit edit;
    edit.SetWordWrap(false);
    edit.SetScrollBars(TRichEdit::TScrollStyle::Both);
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText("short");
    QVERIFY(edit.horizontalScrollBar()->isVisible());
    QVERIFY(edit.verticalScrollBar()->isVisible());
    edit.SetScrollBars(TRichEdit::TScrollStyle::Vertical);
    QVERIFY(!edit.horizontalScrollBar()->isVisible());
    QVERIFY(edit.verticalScrollBar()->isVisible());
}

// Checks that the idle-time scan gets through one enormous line, comes to an end, and leaves the
// horizontal range fitting that line.
void SurfaceTest::withoutWrapTheScanForTheWidestLineEnds() {
    TRichEdit edit;
    edit.SetWordWrap(false);
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // One line far longer than a slice of idle time scans; then short lines.
    std::string text(4'000'000, 'w');
    text += "\r\nshort";
    edit.SetText(text);
    QVERIFY(QTest::qWaitFor([&] { return !edit.Settling(); }, 10000));
    // Measures the same 4,000,000 characters directly and turns layout units into whole pixels.
    const int widest = static_cast<int>(
        layout::Width(TRichEdit::MetricsOf(edit.font()), std::string(4'000'000, 'w')) /
        layout::kUnit);
    // The maximum plus the visible width is the full width of the content. Two pixels either way
    // leave room for rounding and for the pixel added past the text.
    QVERIFY2(std::abs(edit.horizontalScrollBar()->maximum() + edit.FormattingRect().width() -
                      widest) <= 2,
             qPrintable(QString::number(edit.horizontalScrollBar()->maximum())));
}

// Each row: the line that is widest, whether another is as wide, and how text is taken out of
// it: the whole line selected and deleted, or keys that delete its end.
void SurfaceTest::withoutWrapTheRangeFollowsTheWidestLine_data() {
    // The twin is a second line of the same width, placed elsewhere in the document.
    QTest::addColumn<int>("wide_line");
    QTest::addColumn<bool>("twin");
    QTest::addColumn<QString>("how");
    QTest::newRow("the widest line deleted") << 2 << false << "line";
    QTest::newRow("the widest line, out of view, deleted") << 900 << false << "line";
    QTest::newRow("the widest line cut short with Backspace") << 2 << false << "backspace";
    QTest::newRow("the widest line cut short with Shift+Home, Delete") << 2 << false << "home";
    QTest::newRow("a line as wide keeps the range") << 2 << true << "line";
}

// The range must follow the widest line down as well as up. With that line gone or cut short, the
// editor has to find the next widest among 1000 lines, or notice that another equally wide one
// remains.
void SurfaceTest::withoutWrapTheRangeFollowsTheWidestLine() {
    QFETCH(int, wide_line);
    QFETCH(bool, twin);
    QFETCH(QString, how);
    TRichEdit edit;
    edit.SetWordWrap(false);
    edit.SetScrollBars(TRichEdit::TScrollStyle::Both);
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const std::string wide(400, 'w');
    const std::string middle(120, 'm');
    std::vector<std::string> lines(1000, "short");
    lines[10] = middle;
    lines[static_cast<std::size_t>(wide_line)] = wide;
    if (twin) {
        lines[500] = wide;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    edit.SetText(text);
    QVERIFY(QTest::qWaitFor([&] { return !edit.Settling(); }, 10000));
    const layout::Metrics metrics = TRichEdit::MetricsOf(edit.font());
    // The scroll range is the width of the text in whole pixels, plus one, less what is visible,
    // and never below 0.
    const auto range_for = [&](const std::string& widest) {
        return std::max(0, static_cast<int>(layout::Width(metrics, widest) / layout::kUnit) + 1 -
                               edit.FormattingRect().width());
    };
    QCOMPARE(edit.horizontalScrollBar()->maximum(), range_for(wide));
    // Dragged to its right end, the view shows the end of the widest line.
    edit.horizontalScrollBar()->setValue(edit.horizontalScrollBar()->maximum());

    // Without wrapping, a screen line is a line of the document, so the index into the vector can
    // be used as it is.
    const int start = edit.LineIndex(wide_line);
    if (how == "line") {
        edit.SetSelStart(start);
        // The 2 extra bytes take the line break, so the line itself disappears and leaves no empty
        // one behind.
        edit.SetSelLength(static_cast<int>(wide.size()) + 2);
        edit.ClearSelection();
    } else {
        edit.SetSelStart(start + static_cast<int>(wide.size()));
        if (how == "backspace") {
            // Of 400 letters 10 remain, narrower than the runner-up, so the range must drop on the
            // way although the line still exists.
            for (int i = 0; i < 390; ++i) {
                QTest::keyClick(&edit, Qt::Key_Backspace);
            }
        } else {
            // Selects from the end of the line back to its start, so Delete leaves an empty line.
            QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClick(&edit, Qt::Key_Delete);
        }
    }
    QVERIFY(QTest::qWaitFor([&] { return !edit.Settling(); }, 10000));
    QCOMPARE(edit.horizontalScrollBar()->maximum(), range_for(twin ? wide : middle));
    // The view stood at the old right end, which may lie beyond the new range, so the position
    // must have been pulled back with it.
    QVERIFY(edit.horizontalScrollBar()->value() <= edit.horizontalScrollBar()->maximum());
}

// Reads the document as a chain of chunks and expects them to join up to the full text. The
// insertions beforehand are scattered so that the text has been edited in many places.
void SurfaceTest::chunksSpellTheText() {
    TRichEdit edit;
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    edit.SetText(text);
    for (int i = 0; i < 50; ++i) {
        // The last place is 49 * 97 = 4753, still inside the 4890 bytes the text had at the start.
        edit.SetSelStart(i * 97);
        std::string tag = "<";
        tag += std::to_string(i);
        tag += '>';
        edit.SetSelText(tag);
    }
    std::string spelled;
    for (int at = 0; at < edit.TextLength();) {
        const std::string_view chunk = edit.ChunkAt(at);
        // An empty chunk before the end would leave the offset where it is and the loop would
        // never finish; a failed QVERIFY leaves the function instead.
        QVERIFY(!chunk.empty());
        spelled += chunk;
        at += static_cast<int>(chunk.size());
    }
    QCOMPARE(spelled, edit.Text());
    QVERIFY(edit.ChunkAt(edit.TextLength()).empty());
}

// Reads the editor as a screen reader would, through Qt's accessibility interface. One byte of the
// code page is one character there, so offsets and counts are the same on both sides.
void SurfaceTest::accessibleTextIsHandedOutInStretches() {
    TRichEdit edit;
    edit.resize(300, 100);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "\xE7\xE0\xEF\xE8\xF1\xFC " + std::to_string(i) + "\r\n";
    }
    edit.SetText(text);
    edit.SetSelStart(8);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&edit);
    QVERIFY(face != nullptr);
    QCOMPARE(face->role(), QAccessible::EditableText);
    QAccessibleTextInterface* reader = face->textInterface();
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->characterCount(), edit.TextLength());
    QCOMPARE(reader->cursorPosition(), 8);
    QCOMPARE(reader->text(0, 6), QString::fromUtf8("запись"));
    int start = 0;
    int end = 0;
    QCOMPARE(reader->textAtOffset(10, QAccessible::LineBoundary, &start, &end),
             QString::fromUtf8("запись 1"));
    QCOMPARE(start, 10);
    QCOMPARE(reader->textAtOffset(2, QAccessible::WordBoundary, &start, &end),
             QString::fromUtf8("запись"));
    // What it reads out as the value is the text on screen, not the whole document.
    const QString shown = face->text(QAccessible::Value);
    QVERIFY(shown.startsWith(QString::fromUtf8("запись 0")));
    // A bound well below the many thousand characters of the document, yet enough for the few
    // lines that fit into 100 pixels of height.
    QVERIFY(shown.size() < 400);
}

// Page Down must move the first visible line and the caret by the same number of lines, so the
// caret keeps its place on screen, and Page Up must undo both exactly.
void SurfaceTest::pageDownMovesCaretAndViewTogether() {
    TRichEdit edit;
    edit.SetWordWrap(false);
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += "row\r\n";
    }
    edit.SetText(text);
    QTest::keyClick(&edit, Qt::Key_PageDown);
    const int page = edit.verticalScrollBar()->pageStep();
    // Makes sure a page is several lines high, so that the comparisons below mean something.
    QVERIFY(page > 3);
    QCOMPARE(edit.FirstVisibleLine(), page);
    QCOMPARE(edit.LineFromChar(edit.SelStart()), page);
    QTest::keyClick(&edit, Qt::Key_PageUp);
    QCOMPARE(edit.FirstVisibleLine(), 0);
    QCOMPARE(edit.SelStart(), 0);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(edit.LineFromChar(edit.SelStart()), 300);
    // The last line sits on the bottom row of the page: a page that starts at line f shows f to f
    // + page - 1 in full.
    QCOMPARE(edit.FirstVisibleLine() + page - 1, 300);
}

// Mixes 600 random keys, selections, insertions, resizes and changes of wrapping. There is no
// expected text; after each step the test checks rules that must hold whatever happened.
void SurfaceTest::randomKeysAndEditsKeepTheLinesConsistent() {
    TRichEdit edit;
    edit.setFont(QFont("DejaVu Sans", 10));
    edit.resize(240, 160);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::mt19937 random(99);
    // A long line, an empty one and a short one, so that wrapping, empty lines and the joining of
    // lines all come up early.
    edit.SetText(RandomLine(random, 200) + "\r\n\r\n" + RandomLine(random, 30));
    const Qt::Key keys[] = {Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                            Qt::Key_Home,      Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab,
                            Qt::Key_Z};
    for (int step = 0; step < 600; ++step) {
        // Half of the draws, 4 to 7, fall to the keys; each of the other four actions gets one in
        // eight.
        switch (random() % 8) {
            case 0:
                edit.SetWordWrap(!edit.WordWrap());
                break;
            case 1:
                // The start is drawn without regard to line breaks, so it may fall between "\r"
                // and "\n", and the length may reach past the end. The checks below must hold even
                // then.
                edit.SetSelStart(static_cast<int>(random() % (edit.TextLength() + 1)));
                edit.SetSelLength(static_cast<int>(random() % 40));
                break;
            case 2:
                edit.SetSelText(random() % 2 == 0 ? RandomLine(random, random() % 8) : "x\r\ny");
                break;
            case 3:
                edit.resize(100 + static_cast<int>(random() % 300),
                            80 + static_cast<int>(random() % 200));
                break;
            default: {
                const Qt::Key key = keys[random() % std::size(keys)];
                // Z is pressed only with Ctrl, as undo. Of the other keys about one in three comes
                // with Shift, which extends the selection or changes what the key does.
                const Qt::KeyboardModifiers modifiers =
                    key == Qt::Key_Z ? Qt::ControlModifier
                                     : (random() % 3 == 0 ? Qt::ShiftModifier : Qt::NoModifier);
                QTest::keyClick(&edit, key, modifiers);
                QTest::keyClicks(&edit, random() % 4 == 0 ? "ab " : "");
                break;
            }
        }
        QApplication::processEvents();
        const std::string text = edit.Text();
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A "\r" must stand exactly where a "\n" follows, so no edit may leave half of a line
            // break behind.
            QVERIFY((text[i] == '\r') == (i + 1 < text.size() && text[i + 1] == '\n'));
            // The comparison above looks at the byte after, so it cannot catch a "\n" at the very
            // start of the text; this one does.
            QVERIFY(text[i] != '\n' || (i > 0 && text[i - 1] == '\r'));
        }
        QVERIFY(edit.SelStart() + edit.SelLength() <= edit.TextLength());
        const int line = edit.LineFromChar(edit.SelStart());
        QVERIFY(edit.LineIndex(line) <= edit.SelStart());
        // The start of a screen line must belong to that line and not to the end of the one
        // before, also where the two are parted by wrapping and not by a break.
        QCOMPARE(edit.LineFromChar(edit.LineIndex(line)), line);
        const int after = edit.LineIndex(line + 1);
        QVERIFY(after == -1 || after > edit.SelStart() ||
                (after == edit.SelStart() && edit.LineFromChar(after) == line + 1));
    }
}

// Defines main, which creates the QApplication that widgets need and runs the slots of the class.
// It needs only the declaration of the class, so slot bodies may follow it.
QTEST_MAIN(SurfaceTest)
void SurfaceTest::wheelScrollsThePixelsAndShowsWhatAFullPaintShows_data() {
    // The test wants the first visible line to change at every notch, so no step may push against
    // either end of the document. In {3, -1, -2, 1} the view is back at the top after the third
    // step, and the last one goes down again.
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QList<int>>("notches");  // down is positive
    QTest::newRow("wrap, down") << true << QList<int>{1, 1, 2};
    QTest::newRow("wrap, down and up") << true << QList<int>{3, -1, -2, 1};
    QTest::newRow("no wrap, down and up") << false << QList<int>{1, 2, -1};
    QTest::newRow("wrap, more than a page") << true << QList<int>{6, -5};
}

// What is on screen after the wheel moved the pixels and painted the rows it brought in is what
// painting the whole view shows, also for the row the bottom edge cuts off and lines that wrap.
void SurfaceTest::wheelScrollsThePixelsAndShowsWhatAFullPaintShows() {
    QFETCH(bool, wrap);
    QFETCH(QList<int>, notches);
    TRichEdit edit;
    edit.setFocusPolicy(Qt::NoFocus);
    edit.SetWordWrap(wrap);
    edit.resize(300, 207);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // Every fifth line carries a run of 90 letters, wider than the view, so with wrapping on
        // it breaks inside a word, and its tail follows on a later screen line.
        text += "line " + std::to_string(i) + (i % 5 == 0 ? std::string(90, 'w') + " tail" : "");
        text += "\r\n";
    }
    edit.SetText(text);
    // Waits until the idle-time counting is done, so it cannot move the view or the scroll bars
    // between two pictures. The events handled after the loop let the last repaint through.
    while (edit.Settling()) {
        QApplication::processEvents();
    }
    QApplication::processEvents();
    const QPoint middle = edit.viewport()->rect().center();
    for (const int notch : notches) {
        const int before = edit.FirstVisibleLine();
        // Qt counts 120 to a wheel notch and takes a negative y as scrolling down, so the row's
        // sign is turned: 2 notches down become -240.
        QWheelEvent wheel(middle, edit.viewport()->mapToGlobal(middle), QPoint(),
                          QPoint(0, -120 * notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(edit.viewport(), &wheel);
        // Lets the repaint asked for by the wheel reach the screen before the pictures are taken.
        QApplication::processEvents();
        QVERIFY(edit.FirstVisibleLine() != before);
        const QImage shown = ShownOnScreen(*edit.viewport());
        const QImage painted = PaintedWhole(*edit.viewport());
        QCOMPARE(shown.size(), painted.size());
        QVERIFY2(shown == painted, qPrintable(QStringLiteral("after a notch of %1").arg(notch)));
    }
}

// An edit inside a long wrapped line repaints only the screen lines whose text moved, and the
// caret where it stood: the screen then shows what painting the whole view shows.
void SurfaceTest::editsInALongLineShowWhatAFullPaintShows_data() {
    QTest::addColumn<bool>("wrap");
    QTest::newRow("wrapped") << true;
    QTest::newRow("without wrap") << false;
}

// Types, deletes, replaces and undoes at chosen places in one line of 18,000 bytes, and after each
// step compares the screen with a painting of the whole view. Caret moves are compared too, since
// the caret has to vanish where it was.
void SurfaceTest::editsInALongLineShowWhatAFullPaintShows() {
    QFETCH(bool, wrap);
    TRichEdit edit;
    edit.SetWordWrap(wrap);
    edit.SetScrollBars(wrap ? TRichEdit::TScrollStyle::Vertical : TRichEdit::TScrollStyle::Both);
    edit.resize(300, 207);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Unlike the wheel test, this one gives the editor the focus in an active window, because the
    // repainting of the caret belongs to what is compared.
    edit.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    std::string line;
    for (int i = 0; i < 3000; ++i) {
        line += "word" + std::to_string(i % 10) + ' ';
    }
    edit.SetText(line);
    QApplication::processEvents();
    const auto shows_a_full_paint = [&] { return ShowsAFullPaint(*edit.viewport()); };
    edit.SetSelStart(200);
    QVERIFY(shows_a_full_paint());
    // Four kinds of typing: a letter inside a word, letters with a space where a line may break, a
    // lone space that splits a word, and a word that is long for the width of the view. Each
    // changes the wrapping of what follows in its own way.
    for (const char* keys : {"a", "bb ", " ", "longerwordthanthelineisabletoholdatall"}) {
        QTest::keyClicks(&edit, keys);
        QVERIFY2(shows_a_full_paint(), keys);
    }
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(shows_a_full_paint());
    // Keys at the start of a screen line, where the line before may take or give a word.
    const int second_row = edit.LineIndex(1) > 0 ? edit.LineIndex(1) : 60;
    edit.SetSelStart(second_row);
    QVERIFY(shows_a_full_paint());
    // Deletes the space just before, so the first word of this row grows together with the last
    // one of the row above.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(shows_a_full_paint());
    QTest::keyClicks(&edit, "x y");
    QVERIFY(shows_a_full_paint());
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(shows_a_full_paint());
    // A selection typed over.
    edit.SetSelStart(300);
    edit.SetSelLength(7);
    QVERIFY(shows_a_full_paint());
    QTest::keyClicks(&edit, "q");
    QVERIFY(shows_a_full_paint());
    // Undo puts the caret where the edit was, away from where it stood.
    edit.SetSelStart(40);
    QVERIFY(shows_a_full_paint());
    // The caret stands at 40 while the undone edit is at 300, so both places have to be repainted.
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(shows_a_full_paint());
    // Typing on at the end of the line, without wrap past the right edge of the view again
    // and again.
    edit.SetSelStart(edit.TextLength());
    QVERIFY(shows_a_full_paint());
    // Counts the keys that moved the view sideways. The phrase has 16 characters and is typed 12
    // times, so without wrapping at most 192 / 4 = 48 moves are allowed, and with wrapping none.
    int moves = 0;
    const QString typed = QStringLiteral("end of the line ");
    for (int i = 0; i < 12; ++i) {
        for (const QChar c : typed) {
            const int was = edit.horizontalScrollBar()->value();
            QTest::keyClicks(&edit, QString(c));
            moves += edit.horizontalScrollBar()->value() != was ? 1 : 0;
            // Checked after each key: the view must already have followed the caret, not only by
            // the end of the phrase.
            QVERIFY(edit.FormattingRect().contains(edit.CaretRect(edit.SelStart()).topLeft()));
        }
        QVERIFY(shows_a_full_paint());
    }
    // Without wrap the view moves on by a quarter of its width at a time, not at every key.
    QVERIFY2(moves <= (wrap ? 0 : 12 * static_cast<int>(typed.size()) / 4),
             qPrintable(QString::number(moves)));
}

#include "surface_test.moc"
