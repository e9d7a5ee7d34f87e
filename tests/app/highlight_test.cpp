/*
 * Checks the colouring of HTML in the editor by driving a real main window. A test starts an
 * AppFixture, fills Memo1, switches colouring through the HTMLHight action and reads back the
 * colours that the memo displays. Two tests make random edits from a fixed seed and compare the
 * result with a second TRichEdit loaded from HtmlToRtf, so colouring after an edit has to agree
 * with colouring the whole text afresh. Others look at what the viewport paints; these need a
 * shown window, and events must run before the painting is judged.
 */
#include <QScrollBar>
#include <QtTest>
#include <random>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "html/html_to_rtf.h"
#include "screen_grab.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/ini_text.h"

using namespace std::string_literals;

namespace {

// The colours the tests expect: blue for a known tag, red for an unknown one, green for quoted
// text, dark red for a comment and black for plain text.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kBlack(0, 0, 0);

// The action is a toggle, so the same call switches colouring on and, made a second time, off
// again.
void SwitchColoring(TForm1& form) {
    form.ActionManager1->Action("HTMLHight")->trigger();
}

// Gives the first occurrence only, so a needle that stands in both an opening and a closing tag
// means the opening one. The needle has to be in the text: a failed find would come out as a
// negative offset.
int Offset(const TForm1& form, const std::string& needle) {
    return static_cast<int>(form.Memo1->Text().find(needle));
}

}  // namespace

class HighlightTest : public QObject {
    Q_OBJECT

private slots:
    void coloringShowsTokensInTheirColors();
    void pageWithoutTagsIsStillColored();
    void switchingOnAnEmptyDocumentRaisesNoChange();
    void typingKeepsCaretFirstLineAndUndo();
    void switchingOffRemovesColorsAndMarksModified();
    void modeSurvivesARestartWithoutColoringUntilTheFirstChange();
    void everyEditLeavesTheColorsOfAWholeReload();
    void everyEditOfLongLinesWhileScrollingLeavesTheColorsOfAWholeReload();
    void typingInAColoredLongLineShowsWhatAFullPaintShows_data();
    void typingInAColoredLongLineShowsWhatAFullPaintShows();
    void anEditThatRecolorsTheLinesAfterRepaintsThem();
};

// Keeps the union of the areas the viewport repaints.
class PaintedArea : public QObject {
public:
    // The filter does not own the viewport. Qt removes a filter when either object is destroyed,
    // so a PaintedArea may be a local of the test.
    explicit PaintedArea(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion painted;

protected:
    // Returns false so that the viewport still gets the event and paints as usual; the filter only
    // listens.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The cast relies on the type check before it. Regions are added up because one edit
            // may be painted in several events.
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

void HighlightTest::coloringShowsTokensInTheirColors() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("<p class=\"x\">text <bogus>y</bogus> <!-- note --></p>");
    // Cleared after SetText, so that the later check of Modified speaks only of the switch:
    // turning colouring on must not mark the document as changed.
    form.Document().SetModified(false);
    SwitchColoring(form);
    QVERIFY(form.HtmlHighlightOn());
    QVERIFY(form.ActionManager1->Action("HTMLHight")->isChecked());
    QVERIFY(!form.Document().Modified());
    QCOMPARE(form.Memo1->DisplayColorAt(1), kBlue);
    // The first "bogus" is the one in the opening tag, and a name that is no HTML tag is shown in
    // red.
    QCOMPARE(form.Memo1->DisplayColorAt(Offset(form, "bogus")), kRed);
    QCOMPARE(form.Memo1->DisplayColorAt(Offset(form, "\"x\"")), kGreen);
    QCOMPARE(form.Memo1->DisplayColorAt(Offset(form, "note")), kDarkRed);
    QCOMPARE(form.Memo1->DisplayColorAt(Offset(form, "text")), kBlack);
    // Colouring also brings its own font, which is read from the displayed format and not from the
    // widget.
    const QTextCharFormat format = form.Memo1->DisplayFormatAt(1);
    QCOMPARE(format.fontFamilies().toStringList(), QStringList({"Courier New"}));
    QCOMPARE(format.fontPointSize(), 10.0);
    // The editor's own font stays, for when colouring is switched off.
    QCOMPARE(form.Memo1->font().family(), "MS Sans Serif");
    // The setting is read while the window is still open, so it has to be written at the switch
    // and not on closing.
    QCOMPARE(*ini::Find(app.Read("main.ini"), "Editor", "HTMLHight"), "1"s);
}

void HighlightTest::pageWithoutTagsIsStillColored() {
    AppFixture app;
    TForm1& form = app.Start();
    // Without a tag there is nothing to mark the text as HTML, yet the quoted word must still turn
    // green.
    form.Memo1->SetText("plain \"quoted\" words");
    SwitchColoring(form);
    QCOMPARE(form.Memo1->DisplayColorAt(Offset(form, "\"quoted\"")), kGreen);
}

void HighlightTest::switchingOnAnEmptyDocumentRaisesNoChange() {
    AppFixture app;
    TForm1& form = app.Start();
    int changes = 0;
    // The window's handler is copied before it is replaced. The new one counts and then calls the
    // copy, so the window keeps reacting as it does in use.
    const auto handler = form.Memo1->OnChange;
    form.Memo1->OnChange = [&] {
        ++changes;
        handler();
    };
    SwitchColoring(form);
    QCOMPARE(changes, 0);
    QCOMPARE(form.Memo1->Text(), ""s);
    QVERIFY(!form.Document().Modified());
}

void HighlightTest::typingKeepsCaretFirstLineAndUndo() {
    AppFixture app;
    TForm1& form = app.Start();
    // The window is kept low and is really shown, so that 200 lines cannot fit and the first
    // visible line means something.
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::string page;
    for (int i = 0; i < 200; ++i) {
        page += "<div id=\"n\">line</div>\r\n";
    }
    form.Memo1->SetText(page);
    SwitchColoring(form);
    // Each line is 12 characters of opening tag, 4 of "line", 6 of closing tag and 2 of line
    // break, 24 in all. The first "line" is at 12, so the caret goes to 12 + 2400 = 2412, before
    // the same word a hundred lines further down.
    const int line_length = 24;
    form.Memo1->SetSelStart(Offset(form, "line") + line_length * 100);
    form.Memo1->EnsureCaretVisible();
    // Taken after the scroll to the caret and before typing. Colouring again must neither move the
    // view nor the caret, beyond the three typed characters.
    const int first = form.Memo1->FirstVisibleLine();
    const int caret = form.Memo1->SelStart();
    QVERIFY(first > 0);
    QTest::keyClicks(form.Memo1, "<b>");
    QCOMPARE(form.Memo1->SelStart(), caret + 3);
    QCOMPARE(form.Memo1->FirstVisibleLine(), first);
    QCOMPARE(form.Memo1->DisplayColorAt(caret + 1), kBlue);
    QVERIFY(form.Document().Modified());
    // One undo takes back all three keys. Colour changes must not count as edits of their own, or
    // this step would undo a colour and leave the text.
    form.Memo1->UndoLastEdit();
    QCOMPARE(form.Memo1->Text(), page);
    QCOMPARE(form.Memo1->DisplayColorAt(caret), kBlack);
}

void HighlightTest::switchingOffRemovesColorsAndMarksModified() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("<p>x</p>");
    SwitchColoring(form);
    // Cleared between the two switches, so the mark found below comes from switching off. Unlike
    // switching on, that does set it.
    form.Document().SetModified(false);
    SwitchColoring(form);
    QVERIFY(!form.HtmlHighlightOn());
    QVERIFY(!form.ActionManager1->Action("HTMLHight")->isChecked());
    QVERIFY(form.Document().Modified());
    QCOMPARE(form.Memo1->Text(), "<p>x</p>"s);
    QCOMPARE(form.Memo1->DisplayColorAt(1), form.Memo1->FontColor());
    QCOMPARE(form.Memo1->DisplayFormatAt(1).font().family(), "MS Sans Serif");
    QCOMPARE(*ini::Find(app.Read("main.ini"), "Editor", "HTMLHight"), "0"s);
}

void HighlightTest::modeSurvivesARestartWithoutColoringUntilTheFirstChange() {
    AppFixture app;
    app.Write("page.html", "<p>x</p>");
    // The setting has to be in the file before Start, since the window takes its mode from there.
    app.Write("main.ini", "[Editor]\r\nHTMLHight=1\r\n");
    TForm1& form = app.Start();
    QVERIFY(form.HtmlHighlightOn());
    QVERIFY(form.ActionManager1->Action("HTMLHight")->isChecked());
    form.Memo1->SetText("<p>x</p>");
    QCOMPARE(form.Memo1->DisplayColorAt(1), kBlue);

    AppFixture restarted;
    restarted.Write("page.html", "<p>x</p>");
    restarted.Write("main.ini", "[Editor]\r\nHTMLHight=1\r\n");
    TForm1& second = restarted.Start();
    // No SetText comes between the start and this check. The mode is on, but the text keeps the
    // editor's own colour until something changes it.
    QCOMPARE(second.Memo1->DisplayColorAt(0), second.Memo1->FontColor());
}

void HighlightTest::everyEditLeavesTheColorsOfAWholeReload() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    form.Memo1->SetText(
        "<html>\r\n<body bgcolor=#fff>\r\n<!-- a\r\ncomment -->\r\n<p class=\"c\">text &amp; "
        "more</p>\r\n<script>var s = \"<b>\";</script>\r\n</body>\r\n</html>\r\n");
    SwitchColoring(form);
    // Fragments that open or close a tag, a quoted value, a comment, an entity or a script, so
    // that one insertion can change the state of much of the text after it.
    const char* const pieces[] = {"<", ">", "\"",  "<!--",      "-->", "&nbsp;",   "\r\n",
                                  "x", " ", "<b>", "</script>", "=",   "<script>", "&"};
    // The seed is fixed and the standard defines this generator's output, so a failing edit number
    // can be reached again by running the test anew.
    std::mt19937 random(20261220);
    for (int edit = 0; edit < 150; ++edit) {
        TRichEdit* memo = form.Memo1;
        const int length = memo->TextLength();
        // The remainder by length + 1 takes in the position after the last character, and keeps
        // the divisor above zero when the text is empty.
        memo->SetSelStart(static_cast<int>(random() % static_cast<unsigned>(length + 1)));
        switch (random() % 4) {
            case 0:
                memo->SetSelLength(static_cast<int>(random() % 6));
                memo->ClearSelection();
                break;
            case 1:
                // A draw of 1 undoes on every third edit and otherwise falls through to an
                // insertion. About a quarter of the edits delete up to 5 characters and a twelfth
                // undo.
                if (edit % 3 == 0) {
                    memo->UndoLastEdit();
                    break;
                }
                [[fallthrough]];
            default:
                memo->SetSelText(pieces[random() % std::size(pieces)]);
                break;
        }
        const std::string text = memo->Text();
        // The reference is built anew from the text after the edit, in one pass and with no
        // history of edits, so a difference must come from the memo's colouring after the edit.
        TRichEdit whole;
        whole.SetText(text);
        whole.PlainText = false;
        whole.Lines().LoadFromStream(HtmlToRtf(text));
        for (int offset = 0; offset < memo->TextLength(); ++offset) {
            // Line breaks are left out of the comparison, as they show no colour.
            if (text[static_cast<size_t>(offset)] == '\r' ||
                text[static_cast<size_t>(offset)] == '\n') {
                continue;
            }
            const QTextCharFormat shown = memo->DisplayFormatAt(offset);
            const QTextCharFormat expected = whole.DisplayFormatAt(offset);
            QVERIFY2(shown.foreground() == expected.foreground() &&
                         shown.fontFamilies() == expected.fontFamilies() &&
                         shown.fontPointSize() == expected.fontPointSize(),
                     qPrintable(QString("edit %1, offset %2 of: %3")
                                    .arg(edit)
                                    .arg(offset)
                                    .arg(QString::fromStdString(text))));
        }
    }
}

void HighlightTest::everyEditOfLongLinesWhileScrollingLeavesTheColorsOfAWholeReload() {
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(500, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Lines far longer than a piece of colouring, and enough of them to scroll.
    std::string page;
    for (int line = 0; line < 40; ++line) {
        const int repeats = line % 7 == 3 ? 200 : 3;
        for (int i = 0; i < repeats; ++i) {
            page += "<p class=\"c\">text &amp; <!-- n --> more</p><script>var s=\"x\";</script>";
        }
        // Plain words that a single "<" or quote turns into a tag's inside for the whole line.
        if (line % 7 == 5) {
            for (int i = 0; i < 2500; ++i) {
                page += "word ";
            }
        }
        page += "\r\n";
    }
    form.Memo1->SetText(page);
    SwitchColoring(form);
    const char* const pieces[] = {"<", ">", "\"", "<!--", "-->", "&nbsp;", "\r\n", "x", " ", "<b>"};
    std::mt19937 random(20261221);
    TRichEdit* memo = form.Memo1;
    for (int edit = 0; edit < 30; ++edit) {
        // Wrapping is on for five edits and off for the next five, so both layouts meet long
        // lines.
        memo->SetWordWrap(edit % 10 < 5);
        // Scrolls by -30 to 29 lines. Events run after the scroll, after the caret's jump and
        // after the edit, so work that waits for the event loop is mixed in between the steps.
        memo->LineScroll(static_cast<int>(random() % 60) - 30);
        QApplication::processEvents();
        const int length = memo->TextLength();
        memo->SetSelStart(static_cast<int>(random() % static_cast<unsigned>(length + 1)));
        memo->EnsureCaretVisible();
        QApplication::processEvents();
        if (random() % 3 == 0) {
            memo->SetSelLength(static_cast<int>(random() % 6));
            memo->ClearSelection();
        } else {
            memo->SetSelText(pieces[random() % std::size(pieces)]);
        }
        QApplication::processEvents();
        const std::string text = memo->Text();
        TRichEdit whole;
        whole.SetText(text);
        whole.PlainText = false;
        whole.Lines().LoadFromStream(HtmlToRtf(text));
        for (int offset = 0; offset < memo->TextLength(); ++offset) {
            const char c = text[static_cast<size_t>(offset)];
            if (c == '\r' || c == '\n') {
                continue;
            }
            const QTextCharFormat shown = memo->DisplayFormatAt(offset);
            const QTextCharFormat expected = whole.DisplayFormatAt(offset);
            // Compares colours only; the test of short lines also covers font family and size.
            QVERIFY2(shown.foreground() == expected.foreground(),
                     qPrintable(QString("edit %1, offset %2").arg(edit).arg(offset)));
        }
    }
}

void HighlightTest::typingInAColoredLongLineShowsWhatAFullPaintShows_data() {
    QTest::addColumn<bool>("wrap");
    QTest::newRow("wrapped") << true;
    QTest::newRow("without wrap") << false;
}

void HighlightTest::typingInAColoredLongLineShowsWhatAFullPaintShows() {
    QFETCH(bool, wrap);
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TRichEdit* memo = form.Memo1;
    memo->SetWordWrap(wrap);
    std::string line;
    // Each round adds 33 characters, so this is a single line of 66000.
    for (int i = 0; i < 2000; ++i) {
        line += "<p class=\"c\">text &amp; more</p> ";
    }
    memo->SetText(line);
    SwitchColoring(form);
    memo->setFocus();
    const auto shows_a_full_paint = [&] { return ShowsAFullPaint(*memo->viewport()); };
    // Keys that colour again what stands before them: an entity ended, a tag closed, a comment
    // opened and closed, a value quoted.
    memo->SetSelStart(memo->TextLength());
    // Checked before the first key, so that a later failure can be laid to the key and not to the
    // starting state.
    QVERIFY(shows_a_full_paint());
    for (const char* keys :
         {"word &amp", ";", " <b", ">", "<!-", "-", " a -", "->", " x=\"v", "\"", "<", "/p>"}) {
        // The keys go in one at a time with a check after each, because a wrong picture in the
        // middle of a group could be painted over by the next key.
        for (const char* key = keys; *key != 0; ++key) {
            QTest::keyClicks(memo, QString(QChar(*key)));
            QVERIFY2(shows_a_full_paint(), keys);
        }
    }
    // And in the middle of the line, in view.
    memo->SetSelStart(100);
    QVERIFY(shows_a_full_paint());
    for (const char* key : {"&", "l", "t", ";", "<", "i", ">", "\b", "\b"}) {
        // "\b" stands for the Backspace key. The two at the end take back the ">" and the "i" just
        // typed.
        if (*key == '\b') {
            QTest::keyClick(memo, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(memo, key);
        }
        QVERIFY2(shows_a_full_paint(), key);
    }
}

// An edit inside one line that changes the state the line ends in ("<!--" opens a comment that
// goes on over the line break) changes the colours of the lines after it: they are repainted,
// not left showing their old colours.
void HighlightTest::anEditThatRecolorsTheLinesAfterRepaintsThem() {
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->SetText("<p>first</p>\r\n<p>second</p>\r\n<b>third</b>\r\n");
    SwitchColoring(form);
    // Lets the first paints finish before PaintedArea starts to listen; otherwise they would
    // already cover the third line and the last check would prove nothing.
    QTest::qWait(50);
    const int third = Offset(form, "third");
    // Two characters before "third" is the "b" of its tag: blue as a tag now, dark red once the
    // comment opened above swallows it.
    QCOMPARE(form.Memo1->DisplayColorAt(third - 2), kBlue);
    PaintedArea area(form.Memo1->viewport());
    form.Memo1->SetSelStart(Offset(form, "\r\n<p>second"));
    QTest::keyClicks(form.Memo1, "<!--");
    QTest::qWait(50);
    QCOMPARE(form.Memo1->DisplayColorAt(third - 2), kDarkRed);
    // The right colour in the format is not enough: the place where "third" stands, two lines
    // below the edit, must also have been painted.
    QVERIFY(area.painted.contains(form.Memo1->CaretRect(third).center()));
}

QTEST_MAIN(HighlightTest)
#include "highlight_test.moc"
