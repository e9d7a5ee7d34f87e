/*
 * Checks TRichEdit as a plain byte editor: text goes in and comes out as Windows-1251 strings,
 * with each line break held as CR LF and counted as two positions. The tests set text, selections
 * or lines directly, or type and paste through Qt, then read back bytes, offsets and the number of
 * OnChange calls. Each test builds its own editor, so nothing carries over between them. Those
 * that depend on the window's size show it and wait until it is exposed before they measure.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "buffer/word_motion.h"
#include "editor/rich_edit.h"
#include "transform/cp1251.h"
#include "ui/file_io.h"

using namespace std::string_literals;

// Qt Test finds the tests by their slot names: a slot ending in `_data` fills the table for the
// slot of the same name without the ending, so the two must be renamed together.
class RichEditTest : public QObject {
    Q_OBJECT

private slots:
    void textNormalisesLineBreaksToCrLf_data();
    void textNormalisesLineBreaksToCrLf();
    void everyByteRoundTrips();
    void offsetsCountALineBreakAsTwo();
    void selTextReplacesSelectionAndLeavesCaretAfter();
    void zeroByteEndsTheString();
    void settingEqualTextRaisesNoChange();
    void detachedChangeRaisesNothing();
    void linesFollowFileRules_data();
    void linesFollowFileRules();
    void loadStopsAtZeroByteAndSaysSo();
    void typedAndPastedCharactersWithoutAFormBecomeQuestionMarks();
    void lineFromCharCountsWrappedScreenLines();
    void lineScrollAndFirstVisibleLine();
    void wordBytesAreTheLettersAndDigitsQtKnows();
};

void RichEditTest::textNormalisesLineBreaksToCrLf_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR alone") << QByteArray("a\rb") << QByteArray("a\r\nb");
    // Only CR followed by LF is one break. In the reverse order each byte stands alone and grows
    // to a CR LF of its own, so two bytes become four.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void RichEditTest::textNormalisesLineBreaksToCrLf() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    TRichEdit edit;
    edit.SetText(input.toStdString());
    QCOMPARE(QByteArray::fromStdString(edit.Text()), text);
}

void RichEditTest::everyByteRoundTrips() {
    std::string all;
    // Zero is left out because it ends the string, and CR and LF because they are rewritten as
    // pairs. The other 253 byte values must survive unchanged.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            all.push_back(static_cast<char>(b));
        }
    }
    TRichEdit edit;
    edit.SetText(all);
    QCOMPARE(edit.Text(), all);
    edit.SelectAll();
    QCOMPARE(edit.SelText(), all);
}

void RichEditTest::offsetsCountALineBreakAsTwo() {
    TRichEdit edit;
    // The offsets used below: "ab" is at 0, its break at 2, "cd" at 4, its break at 6, the empty
    // line's break at 8 and "ef" at 10, 12 in all.
    edit.SetText("ab\r\ncd\r\n\r\nef");
    QCOMPARE(edit.TextLength(), 12);
    edit.SetSelStart(4);
    edit.SetSelLength(2);
    QCOMPARE(edit.SelText(), "cd"s);
    QCOMPARE(edit.SelStart(), 4);
    edit.SetSelStart(10);
    edit.SetSelLength(2);
    QCOMPARE(edit.SelText(), "ef"s);
    // The selection starts in one line and ends in the next: b, CR, LF and c make four positions.
    edit.SetSelStart(1);
    edit.SetSelLength(4);
    QCOMPARE(edit.SelText(), "b\r\nc"s);
    QCOMPARE(edit.SelLength(), 4);
    QCOMPARE(edit.LineFromChar(10), 3);
    QCOMPARE(edit.LineIndex(2), 8);
    // A line number past the end gives -1, not the end of the text.
    QCOMPARE(edit.LineIndex(9), -1);
}

void RichEditTest::selTextReplacesSelectionAndLeavesCaretAfter() {
    TRichEdit edit;
    edit.SetText("hello world");
    edit.SetSelStart(6);
    edit.SetSelLength(5);
    edit.SetSelText("there\r\nfriend");
    QCOMPARE(edit.Text(), "hello there\r\nfriend"s);
    // "hello " is 6 and the inserted text 13, its break counting as two, so the caret lands at 19.
    QCOMPARE(edit.SelStart(), 19);
    QCOMPARE(edit.SelLength(), 0);
    // With nothing selected the same call is a plain insertion.
    edit.SetSelStart(0);
    edit.SetSelText(">");
    QCOMPARE(edit.Text(), ">hello there\r\nfriend"s);
}

void RichEditTest::zeroByteEndsTheString() {
    TRichEdit edit;
    // The s suffix gives the string its full length; a plain literal would already stop at the
    // zero, and the test would prove nothing.
    edit.SetText("abc\0def"s);
    QCOMPARE(edit.Text(), "abc"s);
    edit.SetSelStart(3);
    edit.SetSelText("x\0y"s);
    QCOMPARE(edit.Text(), "abcx"s);
}

void RichEditTest::settingEqualTextRaisesNoChange() {
    TRichEdit edit;
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    edit.SetText("same\r\ntext");
    QCOMPARE(changes, 1);
    // The comparison comes after line breaks are normalised: a lone LF becomes CR LF, the text
    // equals what is held, and no event is raised.
    edit.SetText("same\ntext");
    QCOMPARE(changes, 1);
    edit.SetText("other");
    QCOMPARE(changes, 2);
    // Replacing an empty selection with nothing is no change either.
    edit.SetSelText("");
    QCOMPARE(changes, 2);
}

void RichEditTest::detachedChangeRaisesNothing() {
    TRichEdit edit;
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    // The handler is copied before it is cleared, so the same counter can be put back later.
    // Changes made in between must be neither reported nor saved up: one typed "d" then gives
    // exactly one call.
    const auto handler = edit.OnChange;
    edit.OnChange = nullptr;
    edit.SetText("quiet");
    QTest::keyClicks(&edit, "abc");
    QCOMPARE(changes, 0);
    edit.OnChange = handler;
    QTest::keyClicks(&edit, "d");
    QCOMPARE(changes, 1);
}

void RichEditTest::linesFollowFileRules_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("saved");
    // A break ends a line rather than starting a new one, so "a\r\n" counts 1 and an empty text 0.
    // Saving ends the last line with a break if it has none, but adds nothing to an empty
    // document.
    QTest::newRow("empty document") << QByteArray("") << 0 << QByteArray("");
    QTest::newRow("no final break gets one")
        << QByteArray("a\r\nb") << 2 << QByteArray("a\r\nb\r\n");
    QTest::newRow("final break kept once") << QByteArray("a\r\n") << 1 << QByteArray("a\r\n");
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\nx") << 3 << QByteArray("\r\n\r\nx\r\n");
}

void RichEditTest::linesFollowFileRules() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QByteArray, saved);
    TRichEdit edit;
    edit.SetText(text.toStdString());
    QCOMPARE(edit.Lines().Count(), count);
    QCOMPARE(QByteArray::fromStdString(edit.Lines().SaveToStream()), saved);

    QTemporaryDir dir;
    const QString path = dir.path() + "/lines.txt";
    edit.Lines().SaveToFile(path);
    QCOMPARE(QByteArray::fromStdString(ReadWholeFile(path)), saved);
    // Loading the saved file and saving again must give the same bytes, so the added final break
    // does not grow with each round.
    TRichEdit reloaded;
    reloaded.Lines().LoadFromFile(path);
    QCOMPARE(QByteArray::fromStdString(reloaded.Lines().SaveToStream()), saved);
}

void RichEditTest::loadStopsAtZeroByteAndSaysSo() {
    TRichEdit edit;
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    auto result = edit.Lines().LoadFromStream("kept\r\nline\0lost"s);
    QVERIFY(result.cut_at_zero);
    QCOMPARE(edit.Text(), "kept\r\nline"s);
    QCOMPARE(changes, 1);
    // The flag belongs to one load: a whole text after a cut one must report false.
    result = edit.Lines().LoadFromStream("whole");
    QVERIFY(!result.cut_at_zero);
}

void RichEditTest::typedAndPastedCharactersWithoutAFormBecomeQuestionMarks() {
    TRichEdit edit;
    edit.show();
    for (const QString& typed : {QString::fromUtf8("Ж"), QString::fromUtf8("ä")}) {
        // The character travels in the event's text, so it need not match a key of the test
        // machine's layout.
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, typed, Qt::NoModifier);
    }
    QApplication::clipboard()->setText(QString::fromUtf8("Ω\r\nщ😀"));
    edit.PasteFromClipboard();
    // Ж becomes \xC6 and ä a question mark; the pasted Ω gives \x3F, a question mark as well, and
    // щ gives \xF9. The emoji is two UTF-16 units but yields a single mark.
    QCOMPARE(edit.Text(), "\xC6?\x3F\r\n\xF9?"s);
}

void RichEditTest::lineFromCharCountsWrappedScreenLines() {
    TRichEdit edit;
    edit.resize(200, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::string long_line;
    while (long_line.size() < 600) {
        long_line += "word ";
    }
    edit.SetText("first\r\n" + long_line + "\r\nlast");
    const int last = edit.TextLength() - 1;
    const int last_line = edit.LineFromChar(last);
    QVERIFY2(last_line >= 3, qPrintable(QString::number(last_line)));
    // The last screen line starts at the "l" of "last", four positions before the end.
    QCOMPARE(edit.LineIndex(last_line), edit.TextLength() - 4);
    edit.SetWordWrap(false);
    QCOMPARE(edit.LineFromChar(last), 2);
}

void RichEditTest::lineScrollAndFirstVisibleLine() {
    TRichEdit edit;
    // Wrapping is off so that each text line is one screen line, and the window is far shorter
    // than 100 lines, which leaves room to scroll.
    edit.SetWordWrap(false);
    edit.resize(200, 100);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "line\r\n";
    }
    edit.SetText(text);
    QCOMPARE(edit.FirstVisibleLine(), 0);
    edit.LineScroll(10);
    QCOMPARE(edit.FirstVisibleLine(), 10);
}

void RichEditTest::wordBytesAreTheLettersAndDigitsQtKnows() {
    // The core's word table without Qt, against Qt's own classes of the characters.
    for (int b = 1; b < 256; ++b) {
        const QChar c(cp1251::ToUnicode(static_cast<unsigned char>(b)));
        // The underscore is the one byte that counts as part of a word although Qt calls it
        // neither a letter nor a digit.
        QVERIFY2(buffer::IsWordByte(static_cast<char>(b)) == (c.isLetterOrNumber() || c == u'_'),
                 qPrintable(QString::number(b, 16)));
    }
}

// The generated main creates the QApplication that the widgets and the clipboard need before a
// test runs.
QTEST_MAIN(RichEditTest)
#include "rich_edit_test.moc"
