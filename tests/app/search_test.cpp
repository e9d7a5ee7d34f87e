/*
 * Drives the search commands of the main form end to end: each test starts the form through
 * AppFixture, loads a document, works the find or replace dialog by clicks, keys or triggered
 * actions, and reads back text, selection and boxes. Boxes are answered by app.dialogs, which
 * records them in asked, so a test can show both that a box came and that none did. Most behaviour
 * is a table, a _data slot giving the rows and the slot of the same name running once per row.
 * Offsets are byte positions in the editor, equal to character positions in the test strings
 * because Windows-1251 has one byte per character and a line break counts as two.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app_fixture.h"
#include "commands/find_dialog.h"
#include "commands/replace_dialog.h"
#include "editor/rich_edit.h"
#include "ui/ansi.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"

// Matches as (start, length).
using Found = QList<QPair<int, int>>;

namespace {

// The find dialog's box for a search that finds nothing. The replace dialog uses another text,
// "Text not found:" with the find text in quotes, so its rows don't compare with this.
const QString kNotFound = QStringLiteral("Искомый текст не найден");

// The document as the program holds it: Windows-1251 bytes from the test's own text.
void SetDocument(TForm1& form, const QString& text) {
    // One byte per character keeps the offsets of text valid in the editor: in "ну ПРИВЕТ" the
    // match starts at 3 in both.
    form.Memo1->SetText(ToAnsi(text));
}

// Turns the editor's bytes back into a QString, so results compare with the same literals that
// SetDocument took.
QString Document(TForm1& form) {
    return FromAnsi(form.Memo1->Text());
}

// Counts the editor's change events, and still runs the program's handler.
std::shared_ptr<int> CountChanges(TForm1& form) {
    // The count is shared because the handler installed below outlives this function: the editor
    // holds one reference and the test the other.
    auto count = std::make_shared<int>(0);
    // The handler has to be copied out before OnChange is replaced. Calling form.Memo1->OnChange
    // from inside the new handler would call itself without end.
    std::function<void()> handler = form.Memo1->OnChange;
    form.Memo1->OnChange = [count, handler] {
        ++*count;
        handler();
    };
    // Changes made before this call are not counted, so tests load their document first and then
    // install the counter.
    return count;
}

}  // namespace

// Holds no state between tests: each slot makes its own AppFixture and form, so the order of the
// slots doesn't matter.
class SearchTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name alone: X_data runs first and X then runs once for
    // each row. Renaming one of the two without the other breaks the pair.
    void findNextWalksTheOccurrences_data();
    void findNextWalksTheOccurrences();
    void findTakesAtMost255CharactersOfTheSelection();
    void theFindDialogOpensAtItsTwoPlacements();
    void f3PressedInTheEditorGoesOnFromItsMatch();
    void aMatchOffScreenIsBroughtIntoView_data();
    void aMatchOffScreenIsBroughtIntoView();

    void replaceDialogSteps_data();
    void replaceDialogSteps();
    void replaceAllIsOneChangeAndOneUndoStep_data();
    void replaceAllIsOneChangeAndOneUndoStep();
    void replaceIsEnabledOnlyWhileTheEditorHoldsText();

    void regexFindAndF3WalkTheMatches_data();
    void regexFindAndF3WalkTheMatches();
    void aPatternTooComplexForTheTextSaysSo();
    void regexReplaceAllTakesGroupsInOneUndoStepAndCounts();
    void replaceAllCountsInTheStatusBar_data();
    void replaceAllCountsInTheStatusBar();
    void regexReplaceTakesTheGroupsOfTheSelectedMatch();
    void aBadPatternShowsWhereAndSearchesNothing_data();
    void aBadPatternShowsWhereAndSearchesNothing();
    void theNewOptionsAreSharedAndKeptInMainIni();
    void altKeysReachTheControls_data();
    void altKeysReachTheControls();
};

// Each row: the document, the caret, the find text and match case; the selections that the
// dialog's button and then F3 make, one per press; and where the caret is left by the press that
// finds nothing more.
void SearchTest::findNextWalksTheOccurrences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<QList<int>>("found");
    // Where the caret stands after the press that fails: the end of the last match, or the
    // starting caret when nothing was found. With "aa" in "aaaa" the matches are 0 and 2, so it is
    // 2 + 2 = 4.
    QTest::addColumn<int>("caret_after_failure");
    // The next search begins at the end of the last match, so one-letter matches that touch are
    // each found.
    QTest::newRow("aaaa, a: every occurrence, then the end of the last")
        << "aaaa" << 0 << "a" << false << QList<int>{0, 1, 2, 3} << 4;
    // A search that went on from one past the start of the match would select 1 here instead of 2.
    QTest::newRow("aaaa, aa: 0 and 2, never overlapping")
        << "aaaa" << 0 << "aa" << false << QList<int>{0, 2} << 4;
    QTest::newRow("ПРИВЕТ found by привет")
        << "ну ПРИВЕТ" << 0 << "привет" << false << QList<int>{3} << 9;
    QTest::newRow("ПРИВЕТ not found by привет with match case")
        << "ну ПРИВЕТ" << 0 << "привет" << true << QList<int>{} << 0;
    QTest::newRow("привет found by привет with match case")
        << "ПРИВЕТ привет" << 0 << "привет" << true << QList<int>{7} << 13;
    // In Windows-1251 Ё and ё lie outside the run of the other Russian letters and at a different
    // distance from each other, so folding case by one fixed offset would miss this pair.
    QTest::newRow("Ёлка found by ёЛКА") << "Ёлка" << 0 << "ёЛКА" << false << QList<int>{0} << 4;
    // "one" takes 0 to 2, CR and LF take 3 and 4, so the first "two" is at 5 and the second at 9,
    // ending at 12.
    QTest::newRow("a match after a line break counts CR LF as two")
        << "one\r\ntwo two" << 0 << "two" << false << QList<int>{5, 9} << 12;
    // The search runs from the caret to the end and doesn't wrap: the match at 3 ends at 5, and
    // the "ab" at 0 stays unfound.
    QTest::newRow("an occurrence before the caret is never found")
        << "ab ab" << 3 << "ab" << false << QList<int>{3} << 5;
    QTest::newRow("a failed search from 0") << "abc" << 0 << "x" << false << QList<int>{} << 0;
    QTest::newRow("a failed search leaves the caret where it began")
        << "abc abc" << 2 << "x" << false << QList<int>{} << 2;
    QTest::newRow("an empty document") << "" << 0 << "a" << false << QList<int>{} << 0;
    // Converting Ω with a replacement character would search for "?" and select offset 1. The row
    // expects no match at all.
    QTest::newRow("a find text no Windows-1251 text can hold is not a \"?\"")
        << "a?b" << 0 << "Ω" << false << QList<int>{} << 0;
}

// Presses the dialog's button once and F3's action for the rest, checking the selection after each
// press and the box after the last.
void SearchTest::findNextWalksTheOccurrences() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, find);
    QFETCH(bool, match_case);
    QFETCH(QList<int>, found);
    QFETCH(int, caret_after_failure);
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, text);
    form.Memo1->SetSelStart(caret);
    Trigger(form, "Find");
    TFindDialog& dialog = *form.FindDialog1;
    QVERIFY(dialog.isVisible());
    dialog.FindEdit->setText(find);
    dialog.MatchCaseBox->setChecked(match_case);
    // Runs once more than there are matches, the extra press being the one that fails. For {0, 2}
    // the button selects 0, F3 selects 2 and a second F3 fails; for an empty list the button
    // itself fails.
    for (qsizetype press = 0; press <= found.size(); ++press) {
        if (press == 0) {
            QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
        } else {
            Trigger(form, "FindNextT");
        }
        if (press < found.size()) {
            QCOMPARE(form.Memo1->SelStart(), found[press]);
            QCOMPARE(form.Memo1->SelLength(), static_cast<int>(find.size()));
            // No box may appear while matches remain, so the single box checked after the loop
            // belongs to the last press.
            QVERIFY(app.dialogs.asked.isEmpty());
        }
    }
    // The failed search drops the selection of the last match and leaves a bare caret at its end.
    QCOMPARE(form.Memo1->SelStart(), caret_after_failure);
    QCOMPARE(form.Memo1->SelLength(), 0);
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, kNotFound);
    QCOMPARE(app.dialogs.asked[0].caption, "Orvanel");
    QCOMPARE(app.dialogs.asked[0].icon, MessageIcon::Information);
    QCOMPARE(app.dialogs.asked[0].buttons, MessageButtons::Ok);
    // The find dialog is gone once the search has failed, while the replace dialog stays open in
    // the same case.
    QVERIFY(!dialog.isVisible());
    // The same press fails again: a failed search leaves where the next one begins.
    Trigger(form, "FindNextT");
    // A second box and the same caret show that the failure neither wrapped to the start nor moved
    // on.
    QCOMPARE(app.dialogs.asked.size(), 2);
    QCOMPARE(form.Memo1->SelStart(), caret_after_failure);
}

// Checks the limit on both ways into the find text: taken from the selection when the dialog
// opens, and set in the edit field.
void SearchTest::findTakesAtMost255CharactersOfTheSelection() {
    AppFixture app;
    TForm1& form = app.Start();
    QString block;
    for (int i = 0; i < 300; ++i) {
        // The letters repeat every 32, so the first 255 of them also occur at offset 32, which
        // overlaps the occurrence at 0.
        block.append(QChar(u'а' + i % 32));
    }
    // The block fills 0 to 299 and a bar stands at 300, so the second copy of 255 letters starts
    // at 301.
    SetDocument(form, block + "|" + block.left(255) + "|");
    form.Memo1->SetSelStart(0);
    form.Memo1->SetSelLength(300);
    Trigger(form, "Find");
    QCOMPARE(form.FindDialog1->FindText(), block.left(255));
    Trigger(form, "FindNextT");
    // The first search starts at the beginning of the selection, not at its end, and so shortens
    // the selection from 300 to the 255 characters searched for.
    QCOMPARE(form.Memo1->SelStart(), 0);
    QCOMPARE(form.Memo1->SelLength(), 255);
    Trigger(form, "FindNextT");
    // Going on from 255 leaves only 45 letters before the bar, too few for a match, so the next is
    // 301. A search that allowed overlaps would stop at 32.
    QCOMPARE(form.Memo1->SelStart(), 301);
    // Typed or pasted, the text stops at 255 characters as well.
    form.FindDialog1->FindEdit->setText(block);
    QCOMPARE(form.FindDialog1->FindText().size(), 255);
}

// The Find command and a find next with nothing to look for open the same dialog at different
// places, each computed from the main window's geometry.
void SearchTest::theFindDialogOpensAtItsTwoPlacements() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    // The frame geometry can be relied on only once the window system has shown the window, so the
    // wait comes before it is read.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SetDocument(form, "some text");
    TFindDialog& dialog = *form.FindDialog1;
    const QRect frame = form.frameGeometry();
    const int memo_top = form.Memo1->mapTo(&form, QPoint(0, 0)).y();
    // The second placement subtracts memo_top. At zero the check on it could not tell whether the
    // term is there.
    QVERIFY(memo_top > 0);

    Trigger(form, "Find");
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    // Only the size of the frame enters here; the position of the main window plays no part.
    QCOMPARE(dialog.pos(), QPoint(frame.width() / 3, frame.height() / 2));
    QVERIFY(dialog.MatchCaseBox->isVisible());
    QVERIFY(!dialog.WholeWordBox->isVisible());
    QVERIFY(!dialog.DirectionBox->isVisible());
    QVERIFY(dialog.FindNextButton->isDefault());
    QCOMPARE(dialog.FindNextButton->text(), "&Найти далее");
    QCOMPARE(dialog.windowTitle(), "Найти");
    QCOMPARE(dialog.FindText(), "");
    // Closed first, so that finding the dialog visible further down proves that FindNextT opened
    // it.
    dialog.CloseDialog();

    // Find next with nothing to look for opens the dialog instead of searching.
    form.Memo1->SetSelStart(5);
    // Selects "text" at 5 to 8 of "some text", which the dialog has to take over as its find text.
    form.Memo1->SetSelLength(4);
    // Set to a wrong value on purpose, so that the 5 checked at the end must have been recorded by
    // the command.
    form.LastSelStart = 0;
    Trigger(form, "FindNextT");
    QVERIFY(app.dialogs.asked.isEmpty());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pos(), QPoint(frame.left() * 2, frame.top() - memo_top + 200));
    QVERIFY(!dialog.WholeWordBox->isVisible());
    QCOMPARE(dialog.FindText(), "text");
    QCOMPARE(form.LastSelStart, 5);
}

// F3 and Enter through real key events: the release of the key that selected a match reaches the
// editor, which must not put the search back to the start of that match.
void SearchTest::f3PressedInTheEditorGoesOnFromItsMatch() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    // Key events and focus depend on the window being active, not merely shown.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    SetDocument(form, "ab ab ab ab");
    form.Memo1->SetSelStart(0);
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_F, Qt::ControlModifier);
    TFindDialog& dialog = *form.FindDialog1;
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(dialog.FindEdit, "ab");
    // Only the press goes to the dialog. The search runs on it, and the release is sent to the
    // editor below, as happens when the focus has moved in between.
    QTest::keyPress(dialog.FindEdit, Qt::Key_Return);
    QCOMPARE(form.Memo1->SelStart(), 0);
    QTest::keyRelease(form.Memo1, Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The matches are at 0, 3, 6 and 9, and Enter took the first. Had the release reset the search
    // to the start of the match, the first F3 would select 0 again.
    for (const int expected : {3, 6, 9}) {
        QTest::keyClick(form.Memo1, Qt::Key_F3);
        QCOMPARE(form.Memo1->SelStart(), expected);
        QCOMPARE(form.Memo1->SelLength(), 2);
    }
    QTest::keyClick(form.Memo1, Qt::Key_F3);
    QCOMPARE(app.dialogs.asked.size(), 1);
    // The last match, at 9, ends at 11, which is where the failed search leaves the caret.
    QCOMPARE(form.Memo1->SelStart(), 11);
    // A key the editor acts on still records where the caret went.
    QTest::keyClick(form.Memo1, Qt::Key_Home);
    QCOMPARE(form.LastSelStart, 0);
    QTest::keyClick(form.Memo1, Qt::Key_F3);
    // With the start recorded as 0, the match at 0 is found again, so the search follows the caret
    // and not the last match.
    QCOMPARE(form.Memo1->SelStart(), 0);
}

// Each row: the command that selects, word wrap, the lines before the one with the match and the
// characters before the match on its line.
void SearchTest::aMatchOffScreenIsBroughtIntoView_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("column");
    for (const bool wrap : {true, false}) {
        const char* const mode = wrap ? "wrap on" : "wrap off";
        QTest::addRow("find, %s", mode) << "find" << wrap << 200 << 0;
        QTest::addRow("F3, %s", mode) << "next" << wrap << 200 << 0;
        QTest::addRow("the replace dialog's find next, %s", mode) << "replace" << wrap << 200 << 0;
        // The distance here is along the line: with wrap off the view has to scroll sideways, with
        // wrap on the same text spreads over many screen lines.
        QTest::addRow("far along a line, %s", mode) << "next" << wrap << 3 << 3000;
        QTest::addRow("a selection set by any command, %s", mode) << "select" << wrap << 200 << 0;
        // 64 MiB: the screen lines beyond the view are still being counted.
        QTest::addRow("64 MiB, %s", mode) << "next" << wrap << 1'600'000 << 10;
    }
}

void SearchTest::aMatchOffScreenIsBroughtIntoView() {
    QFETCH(QString, command);
    QFETCH(bool, wrap);
    QFETCH(int, lines);
    QFETCH(int, column);
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(640, 480);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TRichEdit& memo = *form.Memo1;
    // The command toggles, so it is triggered only when the current state differs from the row's.
    if (memo.WordWrap() != wrap) {
        Trigger(form, "WordWrap");
    }
    std::string text;
    // A filler line is 38 characters and CR LF, 40 in all, so 42 per line reserves enough and the
    // text is built without being moved.
    text.reserve(static_cast<std::size_t>(lines) * 42 + static_cast<std::size_t>(column) + 16);
    for (int i = 0; i < lines; ++i) {
        text += "a line of text that holds no such word\r\n";
    }
    for (int i = 0; i < column / 5; ++i) {
        // Five characters a time: a column of 3000 gives 600 words, and MARKER then begins exactly
        // 3000 characters into its line.
        text += "word ";
    }
    text += "MARKER here";
    memo.SetText(text);
    memo.SetSelStart(0);
    // The view must start at the top, or the match might be in sight already and the test would
    // prove nothing.
    QCOMPARE(memo.FirstVisibleLine(), 0);
    // "MARKER here" is 11 characters and ends the text, so the match starts 11 before the end.
    const auto expected = static_cast<int>(text.size() - 11);
    if (command == "replace") {
        Trigger(form, "SearchReplace1");
        // Lower case finds MARKER because match case is off.
        form.ReplaceDialog1->FindEdit->setText("marker");
        QTest::mouseClick(form.ReplaceDialog1->FindNextButton, Qt::LeftButton);
    } else if (command == "find") {
        Trigger(form, "Find");
        form.FindDialog1->FindEdit->setText("marker");
        QTest::mouseClick(form.FindDialog1->FindNextButton, Qt::LeftButton);
    } else if (command == "next") {
        // Sets the find text without opening the dialog, so that FindNextT searches at once.
        form.FindDialog1->SetFindText("marker");
        Trigger(form, "FindNextT");
    } else {
        memo.SetSelStart(expected);
        memo.SetSelLength(6);
    }
    QCOMPARE(memo.SelStart(), expected);
    QCOMPARE(memo.SelLength(), 6);
    const QRect shown = memo.viewport()->rect();
    // Both ends of the match are checked, since a view that reaches only its first character would
    // cut off the rest.
    QVERIFY(shown.contains(memo.CaretRect(expected).center()));
    QVERIFY(shown.contains(memo.CaretRect(expected + 6).center()));
}

// Each row: the document and a selection; the dialog's settings; the buttons pressed in turn
// ("find", "replace", "all"); the text and selection after them, and the boxes shown.
void SearchTest::replaceDialogSteps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sel_start");
    QTest::addColumn<int>("sel_length");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("result_start");
    QTest::addColumn<int>("result_length");
    QTest::addColumn<QStringList>("boxes");
    const QStringList none;
    // The caret at 1 is already inside the first "cat", so the search passes it and selects the
    // one at 4.
    QTest::newRow("find next selects the first occurrence after the caret")
        << "cat cat" << 1 << 0 << "cat"
        << "" << false << false << true << QStringList{"find"} << "cat cat" << 4 << 3 << none;
    // The selected "cat" counts as an occurrence of "CAT" since case is ignored. The replacement
    // has the same length, so the next one is still at 4.
    QTest::newRow("replace changes the selected occurrence and selects the next")
        << "cat cat cat" << 0 << 3 << "CAT"
        << "dog" << false << false << true << QStringList{"replace"} << "dog cat cat" << 4 << 3
        << none;
    // "ca" is not an occurrence, so nothing is replaced. The search goes on from the end of the
    // selection, at 2; from its start it would select the "cat" at 0.
    QTest::newRow("replace with nothing matching selected only finds")
        << "cat cat" << 0 << 2 << "cat"
        << "dog" << false << false << true << QStringList{"replace"} << "cat cat" << 4 << 3 << none;
    // Find selects 0, the first replace gives "dog cat" and selects 4, the second gives "dog dog".
    // Nothing is left, so the caret stays at 7 and the box names the find text.
    QTest::newRow("replace to the end, then the box with the find text")
        << "cat cat" << 0 << 0 << "cat"
        << "dog" << false << false << true << QStringList{"find", "replace", "replace"} << "dog dog"
        << 7 << 0 << QStringList{"Text not found: \"cat\""};
    QTest::newRow("match case: Cat is not cat")
        << "Cat cat" << 0 << 0 << "cat"
        << "" << true << false << true << QStringList{"find"} << "Cat cat" << 4 << 3 << none;
    QTest::newRow("whole word: cats is not cat")
        << "cats cat" << 0 << 0 << "cat"
        << "" << false << true << true << QStringList{"find"} << "cats cat" << 5 << 3 << none;
    // The presses select 6, 3 and 0, and the fourth fails. The selection at 0 stays, unlike the
    // find dialog, which collapses it.
    QTest::newRow("up: from the selection back to the start")
        << "ab ab ab" << 8 << 0 << "ab"
        << "" << false << false << false << QStringList{"find", "find", "find", "find"}
        << "ab ab ab" << 0 << 2 << QStringList{"Text not found: \"ab\""};
    // The "a" at 2 becomes "aa", and the upward search goes on before 2. Starting after the
    // inserted text would find the replacement itself.
    QTest::newRow("up: replace goes on before what it put in")
        << "a a" << 2 << 1 << "a"
        << "aa" << false << false << false << QStringList{"replace"} << "a aa" << 0 << 1 << none;
    QTest::newRow("not found: the box names the find text")
        << "abc" << 0 << 0 << "xyz"
        << "" << false << false << true << QStringList{"find"} << "abc" << 0 << 0
        << QStringList{"Text not found: \"xyz\""};
    // Replacing everything puts the caret back at 0 and shows no box; the count goes to the status
    // bar.
    QTest::newRow("replace all: every occurrence, Cyrillic case folded")
        << "Привет, ПРИВЕТ и привет" << 0 << 0 << "привет"
        << "мир" << false << false << true << QStringList{"all"} << "мир, мир и мир" << 0 << 0
        << none;
    // "Cat" fails on case and "cats" on the whole word, so only the first and last words change.
    QTest::newRow("replace all: match case and whole word")
        << "cat Cat cats cat" << 0 << 0 << "cat"
        << "dog" << true << true << true << QStringList{"all"} << "dog Cat cats dog" << 0 << 0
        << none;
    QTest::newRow("replace all: nothing found")
        << "abc" << 1 << 0 << "x"
        << "y" << false << false << true << QStringList{"all"} << "abc" << 1 << 0
        << QStringList{"Text not found: \"x\""};
}

// Presses the row's buttons in turn in the replace dialog and checks only the end state: text,
// selection and the texts of all the boxes shown.
void SearchTest::replaceDialogSteps() {
    QFETCH(QString, text);
    QFETCH(int, sel_start);
    QFETCH(int, sel_length);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(bool, down);
    QFETCH(QStringList, presses);
    QFETCH(QString, result);
    QFETCH(int, result_start);
    QFETCH(int, result_length);
    QFETCH(QStringList, boxes);
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, text);
    form.Memo1->SetSelStart(sel_start);
    form.Memo1->SetSelLength(sel_length);
    // Read after the selection is set and before the dialog opens, so it is the value the dialog
    // must leave alone.
    const int last_sel_start = form.LastSelStart;
    Trigger(form, "SearchReplace1");
    TReplaceDialog& dialog = *form.ReplaceDialog1;
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.WholeWordBox->isVisible());
    QVERIFY(dialog.DirectionBox->isVisible());
    dialog.FindEdit->setText(find);
    dialog.ReplaceEdit->setText(replace);
    dialog.MatchCaseBox->setChecked(match_case);
    dialog.WholeWordBox->setChecked(whole_word);
    (down ? dialog.DownButton : dialog.UpButton)->setChecked(true);
    for (const QString& press : presses) {
        // Any word other than "find" or "replace" presses Replace All.
        QPushButton* button = press == "find"      ? dialog.FindNextButton
                              : press == "replace" ? dialog.ReplaceButton
                                                   : dialog.ReplaceAllButton;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(Document(form), result);
    QCOMPARE(form.Memo1->SelStart(), result_start);
    QCOMPARE(form.Memo1->SelLength(), result_length);
    QStringList shown;
    for (const ScriptedDialogs::Asked& asked : app.dialogs.asked) {
        shown.append(asked.text);
    }
    QCOMPARE(shown, boxes);
    // The replace dialog stays open after a failed search as well, and using it doesn't bring up
    // the find dialog.
    QVERIFY(dialog.isVisible());
    QVERIFY(!form.FindDialog1->isVisible());
    // As long as no text changed, searching from this dialog may move the selection but not
    // LastSelStart, the place recorded for the find command.
    if (Document(form) == text) {
        QCOMPARE(form.LastSelStart, last_sel_start);
    }
}

void SearchTest::replaceAllIsOneChangeAndOneUndoStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("on one line") << "a-a-a"
                                 << "bb-bb-bb";
    // Two line breaks in a row leave an empty line between matches; every break must come through
    // unchanged.
    QTest::newRow("over line breaks") << "a\r\na\r\n\r\na"
                                      << "bb\r\nbb\r\n\r\nbb";
}

void SearchTest::replaceAllIsOneChangeAndOneUndoStep() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, text);
    // Loading the document is cleared away here, so Modified() below can only come from the
    // replacement.
    form.Document().SetModified(false);
    const std::shared_ptr<int> changes = CountChanges(form);
    Trigger(form, "SearchReplace1");
    form.ReplaceDialog1->FindEdit->setText("A");
    form.ReplaceDialog1->ReplaceEdit->setText("bb");
    QTest::mouseClick(form.ReplaceDialog1->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(Document(form), result);
    // Three occurrences are replaced but the editor reports one change, so the handler doesn't run
    // once per occurrence.
    QCOMPARE(*changes, 1);
    QVERIFY(form.Document().Modified());
    // A single undo has to bring back the whole text. If each occurrence were its own step, only
    // the last would return.
    Trigger(form, "Cancel");
    QCOMPARE(Document(form), text);
}

// Follows the action's enabled state through typing, loading and clearing, since each of these can
// make the editor empty or not.
void SearchTest::replaceIsEnabledOnlyWhileTheEditorHoldsText() {
    AppFixture app;
    TForm1& form = app.Start();
    QAction* replace = form.ActionManager1->Action("SearchReplace1");
    QCOMPARE(replace->text(), "Заменить...");
    QVERIFY(!replace->isEnabled());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_X);
    QVERIFY(replace->isEnabled());
    QTest::keyClick(form.Memo1, Qt::Key_Backspace);
    QVERIFY(!replace->isEnabled());
    // Triggering a disabled QAction does nothing, so the dialog must stay hidden.
    replace->trigger();
    QVERIFY(!form.ReplaceDialog1->isVisible());
    // A lone line break counts as text. The last value, "x", leaves the action enabled, so the
    // clearing below has something to switch off.
    for (const QString& text : {QString("\r\n"), QString(""), QString("x")}) {
        SetDocument(form, text);
        QCOMPARE(replace->isEnabled(), !text.isEmpty());
    }
    Trigger(form, "ClearD");
    QVERIFY(!replace->isEnabled());
}

// Each row: the document, the find text with "Регулярное выражение" on, match case and "Ё = Е";
// the selections made by the dialog's button and then by F3, one per press, before the press that
// finds nothing more.
void SearchTest::regexFindAndF3WalkTheMatches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("yo");
    QTest::addColumn<Found>("found");
    // Offsets used by the rows: Иванов 0, Петров 9, ивановы 17, Сидоров 27, and Королёв 36, after
    // CR LF at 34 and 35.
    const QString people = "Иванов и Петров, ивановы и Сидоров\r\nКоролёв";
    // ивановы fails on its small first letter, and Королёв because ё is not in the range а-я and
    // the word ends in "ёв".
    QTest::newRow("surnames: a capital, small letters, -ов, whole")
        << people << "\\b[А-Я][а-я]+ов\\b" << true << false << Found{{0, 6}, {9, 6}, {27, 7}};
    QTest::newRow("case folded: ивановы too, but not Королёв without ё = е")
        << people << "\\bиванов\\w*" << false << false << Found{{0, 6}, {17, 7}};
    // Here $ has to match at the end of the text, and the letter е in the pattern has to accept
    // the ё in the document.
    QTest::newRow("ё = е: Королев finds Королёв")
        << people << "Королев$" << false << true << Found{{36, 7}};
    // The second match, at 36, comes right after the line break, so ^ is not limited to the start
    // of the document.
    QTest::newRow("^ at every line") << people << "^\\w" << true << false << Found{{0, 1}, {36, 1}};
    // x* matches nothing at every place in "ab". An empty match at the caret itself is passed
    // over, otherwise each press would stay at 0; so the stops are 1 and 2, the end of the text.
    QTest::newRow("an empty match does not hold the search: x* moves on")
        << "ab"
        << "x*" << false << false << Found{{1, 0}, {2, 0}};
    // "да-да" is at 0 and "нет-нет" at 6. "да-нет" is skipped because \1 must repeat what the
    // group caught.
    QTest::newRow("a group and a backreference")
        << "да-да нет-нет да-нет"
        << "(\\w+)-\\1" << false << false << Found{{0, 5}, {6, 7}};
}

// A match the library gave up on once showed the fixed error box with no reason.
void SearchTest::aPatternTooComplexForTheTextSaysSo() {
    AppFixture app;
    TForm1& form = app.Start();
    // Forty letters can be split between the nested repeats of (a+)+ in 2^39 ways, and the "c"
    // after them makes every one fail. The "b" at the end means the text does hold all the
    // characters the pattern needs.
    SetDocument(form, QString(40, 'a') + "cb");
    form.Memo1->SetSelStart(0);
    Trigger(form, "Find");
    TFindDialog& dialog = *form.FindDialog1;
    dialog.FindEdit->setText("(a+)+b");
    dialog.RegexBox->setChecked(true);
    QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
    // This is the program's error box, with its own caption, and not the box for a search that
    // found nothing.
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QVERIFY(app.dialogs.asked.front().text.endsWith(
        "\nРегулярное выражение слишком сложно для этого текста"));
}

// The same presses as findNextWalksTheOccurrences, with the regular expression option on and the
// length of each match taken from the row.
void SearchTest::regexFindAndF3WalkTheMatches() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, match_case);
    QFETCH(bool, yo);
    QFETCH(Found, found);
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, text);
    form.Memo1->SetSelStart(0);
    Trigger(form, "Find");
    TFindDialog& dialog = *form.FindDialog1;
    QVERIFY(dialog.RegexBox->isVisible());
    QVERIFY(dialog.YoBox->isVisible());
    // Both options must start off on a fresh fixture, as the row sets them from there.
    QVERIFY(!dialog.RegexBox->isChecked());
    QVERIFY(!dialog.YoBox->isChecked());
    dialog.FindEdit->setText(find);
    dialog.RegexBox->setChecked(true);
    dialog.MatchCaseBox->setChecked(match_case);
    dialog.YoBox->setChecked(yo);
    for (qsizetype press = 0; press <= found.size(); ++press) {
        if (press == 0) {
            QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
        } else {
            Trigger(form, "FindNextT");
        }
        if (press < found.size()) {
            QCOMPARE(form.Memo1->SelStart(), found[press].first);
            // The length can't come from the find text here: a pattern's matches vary in length
            // and may be empty.
            QCOMPARE(form.Memo1->SelLength(), found[press].second);
            QVERIFY(app.dialogs.asked.isEmpty());
        }
    }
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, kNotFound);
}

void SearchTest::regexReplaceAllTakesGroupsInOneUndoStepAndCounts() {
    AppFixture app;
    TForm1& form = app.Start();
    // The third line is there to be left alone: "$" is not a word character, so the second group
    // can't match it.
    const QString text = "Иванов Пётр\r\nПетров Иван\r\nСидоров $";
    SetDocument(form, text);
    form.Document().SetModified(false);
    const std::shared_ptr<int> changes = CountChanges(form);
    Trigger(form, "SearchReplace1");
    TReplaceDialog& dialog = *form.ReplaceDialog1;
    dialog.RegexBox->setChecked(true);
    dialog.FindEdit->setText("^(\\w+) (\\w+)$");
    // $0 is the whole match and $$ a plain dollar sign, so "Иванов Пётр" becomes "Пётр Иванов
    // (Иванов Пётр) $".
    dialog.ReplaceEdit->setText("$2 $1 ($0) $$");
    QTest::mouseClick(dialog.ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(Document(form),
             "Пётр Иванов (Иванов Пётр) $\r\nИван Петров (Петров Иван) $\r\nСидоров $");
    // Groups make each replacement different, yet the two lines still arrive as one change and go
    // back with one undo.
    QCOMPARE(*changes, 1);
    QVERIFY(form.Document().Modified());
    // The count is of replacements made, two, and not of the three lines.
    QCOMPARE(form.StatusBar1->PanelText(1), "Заменено: 2");
    QVERIFY(app.dialogs.asked.isEmpty());
    Trigger(form, "Cancel");
    QCOMPARE(Document(form), text);
}

// The count's digits stand in groups of three, with a space between.
void SearchTest::replaceAllCountsInTheStatusBar_data() {
    QTest::addColumn<int>("occurrences");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("status");
    // The rows alternate plain and regular expression searches, so the count is checked for both,
    // and 999 and 1000 lie on either side of the first space.
    QTest::newRow("one") << 1 << false << "Заменено: 1";
    QTest::newRow("999") << 999 << true << "Заменено: 999";
    QTest::newRow("1 000") << 1000 << false << "Заменено: 1 000";
    QTest::newRow("123 456") << 123456 << true << "Заменено: 123 456";
    QTest::newRow("1 000 001") << 1000001 << false << "Заменено: 1 000 001";
}

void SearchTest::replaceAllCountsInTheStatusBar() {
    QFETCH(int, occurrences);
    QFETCH(bool, regex);
    QFETCH(QString, status);
    AppFixture app;
    TForm1& form = app.Start();
    // Plain ASCII bytes need no conversion. The "b" at the end is not an occurrence, so the count
    // differs from the text's length.
    form.Memo1->SetText(std::string(static_cast<std::size_t>(occurrences), 'a') + "b");
    Trigger(form, "SearchReplace1");
    TReplaceDialog& dialog = *form.ReplaceDialog1;
    dialog.RegexBox->setChecked(regex);
    dialog.FindEdit->setText("a");
    dialog.ReplaceEdit->setText("c");
    QTest::mouseClick(dialog.ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(form.StatusBar1->PanelText(1), status);
    // "a" and "c" are both one byte, so the length must stay the same; text lost or doubled in a
    // large replacement would show here.
    QCOMPARE(form.Memo1->TextLength(), occurrences + 1);
    QCOMPARE(form.Memo1->ChunkAt(0).front(), 'c');
}

// Replacing one match at a time must still fill in the groups, although the button only has the
// selected text to go by.
void SearchTest::regexReplaceTakesTheGroupsOfTheSelectedMatch() {
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, "x=1; y=22;");
    form.Memo1->SetSelStart(0);
    Trigger(form, "SearchReplace1");
    TReplaceDialog& dialog = *form.ReplaceDialog1;
    dialog.RegexBox->setChecked(true);
    dialog.FindEdit->setText("(\\w)=(\\d+)");
    dialog.ReplaceEdit->setText("$2=$1");
    QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
    QCOMPARE(form.Memo1->SelText(), "x=1");
    QTest::mouseClick(dialog.ReplaceButton, Qt::LeftButton);
    // In "x=1" the groups are x and 1, so "$2=$1" gives "1=x", and the search goes on to "y=22".
    QCOMPARE(Document(form), "1=x; y=22;");
    QCOMPARE(form.Memo1->SelText(), "y=22");
    QTest::mouseClick(dialog.ReplaceButton, Qt::LeftButton);
    QCOMPARE(Document(form), "1=x; 22=y;");
    // After "22=y" nothing follows that matches, and the replaced text doesn't match either, since
    // no digit comes after its "=".
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, "Text not found: \"(\\w)=(\\d+)\"");
    // Undo takes back one replacement at a time.
    Trigger(form, "Cancel");
    // Only the second replacement is undone. "1=x" stays, so each press of Replace is its own undo
    // step.
    QCOMPARE(Document(form), "1=x; y=22;");
}

// Each row: the dialog and its button, the find text; the box it shows. The document, the
// selection and the dialog stay as they were.
void SearchTest::aBadPatternShowsWhereAndSearchesNothing_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("yo");
    QTest::addColumn<QString>("box");
    const QString prefix = "Ошибка в регулярном выражении: ";
    // Positions in the box count from 1. The group is still open when the pattern ends, so the
    // place is one past its three characters: 4.
    QTest::newRow("find: an unclosed group")
        << "find"
        << "a(b" << false << prefix + "missing closing parenthesis (позиция 4)";
    QTest::newRow("F3: a closing parenthesis alone")
        << "F3"
        << "a)b" << false << prefix + "unmatched closing parenthesis (позиция 2)";
    QTest::newRow("replace dialog, find next: a quantifier with nothing before it")
        << "replace find"
        << "*а" << false << prefix + "quantifier does not follow a repeatable item (позиция 1)";
    // The position counts the pattern as typed. Whatever Ё = Е does to the two letters before it,
    // the parenthesis is still reported at 3.
    QTest::newRow("replace: the place is the user's with ё = е")
        << "replace"
        << "ёё)" << true << prefix + "unmatched closing parenthesis (позиция 3)";
    // The euro sign exists in Windows-1251 and is passed over, so the first character it lacks is
    // Ω, at 4.
    QTest::newRow("replace all: a character Windows-1251 lacks")
        << "all"
        << "ab€Ω" << false << prefix + "символа «Ω» нет в кодировке Windows-1251 (позиция 4)";
}

void SearchTest::aBadPatternShowsWhereAndSearchesNothing() {
    QFETCH(QString, press);
    QFETCH(QString, find);
    QFETCH(bool, yo);
    QFETCH(QString, box);
    AppFixture app;
    TForm1& form = app.Start();
    const QString text = "ab ab ab";
    SetDocument(form, text);
    // The second "ab" is selected, a state that any search or replacement would disturb.
    form.Memo1->SetSelStart(3);
    form.Memo1->SetSelLength(2);
    const bool in_find = press == "find" || press == "F3";
    Trigger(form, in_find ? "Find" : "SearchReplace1");
    // The options and the find field are reached through TFindDialog for both dialogs; only the
    // two replace buttons need ReplaceDialog1.
    TFindDialog& dialog = in_find ? *form.FindDialog1 : *form.ReplaceDialog1;
    dialog.RegexBox->setChecked(true);
    dialog.YoBox->setChecked(yo);
    dialog.FindEdit->setText(find);
    if (press == "F3") {
        Trigger(form, "FindNextT");
    } else if (press == "all") {
        QTest::mouseClick(form.ReplaceDialog1->ReplaceAllButton, Qt::LeftButton);
    } else if (press == "replace") {
        QTest::mouseClick(form.ReplaceDialog1->ReplaceButton, Qt::LeftButton);
    } else {
        // Takes both "find" and "replace find", since dialog already is the one the row asks for.
        QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
    }
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, box);
    QCOMPARE(app.dialogs.asked[0].caption, "Orvanel");
    QCOMPARE(app.dialogs.asked[0].buttons, MessageButtons::Ok);
    QCOMPARE(Document(form), text);
    QCOMPARE(form.Memo1->SelStart(), 3);
    QCOMPARE(form.Memo1->SelLength(), 2);
    // A bad pattern leaves the dialog open, the find dialog too, which closes when a valid search
    // finds nothing.
    QVERIFY(dialog.isVisible());
}

// The two options are one setting shown in both dialogs: a click in either must change the other
// and reach main.ini.
void SearchTest::theNewOptionsAreSharedAndKeptInMainIni() {
    AppFixture app;
    TForm1& form = app.Start();
    Trigger(form, "Find");
    TFindDialog& find = *form.FindDialog1;
    TReplaceDialog& replace = *form.ReplaceDialog1;
    QCOMPARE(find.RegexBox->text(), "Ре&гулярное выражение");
    QCOMPARE(find.YoBox->text(), "&Ё = Е");
    // A real click is used, so the test goes through the same path as the user's and not just a
    // state set in code.
    QTest::mouseClick(find.RegexBox, Qt::LeftButton);
    QVERIFY(replace.RegexBox->isChecked());
    QVERIFY(!replace.YoBox->isChecked());
    Trigger(form, "SearchReplace1");
    QTest::mouseClick(replace.YoBox, Qt::LeftButton);
    QVERIFY(find.YoBox->isChecked());
    // Read while the form is still alive, so the options must be written by now and not only when
    // the program closes.
    const std::string ini = app.Read("main.ini");
    QVERIFY2(ini.find("SearchRegExp=1") != std::string::npos, ini.c_str());
    QVERIFY2(ini.find("SearchYoIsYe=1") != std::string::npos, ini.c_str());

    // The form goes before a new one starts, so the values seen next come from main.ini. form,
    // find and replace must not be used after this.
    app.form.reset();
    TForm1& again = app.Start();
    for (TFindDialog* dialog :
         {again.FindDialog1, static_cast<TFindDialog*>(again.ReplaceDialog1)}) {
        QVERIFY(dialog->RegexBox->isChecked());
        QVERIFY(dialog->YoBox->isChecked());
    }
    // Switches the option off from the other dialog, which checks the sharing in the opposite
    // direction and that 0 is written as well.
    QTest::mouseClick(again.ReplaceDialog1->RegexBox, Qt::LeftButton);
    QVERIFY(!again.FindDialog1->RegexBox->isChecked());
    QVERIFY(app.Read("main.ini").find("SearchRegExp=0") != std::string::npos);
}

// Each row: the dialog, the Alt key (a Russian letter); what it reaches.
void SearchTest::altKeysReachTheControls_data() {
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("control");
    // The last column is a key into the table of controls in the test. A letter may serve both
    // dialogs, as Н does.
    QTest::newRow("find: Что:") << false << "Ч"
                                << "FindEdit";
    QTest::newRow("find: С учетом регистра") << false << "Р"
                                             << "MatchCaseBox";
    QTest::newRow("find: Регулярное выражение") << false << "Г"
                                                << "RegexBox";
    QTest::newRow("find: Ё = Е") << false << "Ё"
                                 << "YoBox";
    QTest::newRow("find: Найти далее") << false << "Н"
                                       << "FindNextButton";
    QTest::newRow("replace: Чем:") << true << "М"
                                   << "ReplaceEdit";
    QTest::newRow("replace: Только слово целиком") << true << "С"
                                                   << "WholeWordBox";
    QTest::newRow("replace: Вверх") << true << "Е"
                                    << "UpButton";
    QTest::newRow("replace: Заменить") << true << "З"
                                       << "ReplaceButton";
    QTest::newRow("replace: Заменить все") << true << "В"
                                           << "ReplaceAllButton";
    QTest::newRow("replace: Найти далее") << true << "Н"
                                          << "FindNextButton";
}

// Sends Alt with a Russian letter to the dialog and checks the effect that fits the control:
// focus, a check mark, a selection or a replacement.
void SearchTest::altKeysReachTheControls() {
    QFETCH(bool, replace);
    QFETCH(QString, letter);
    QFETCH(QString, control);
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    SetDocument(form, "один два");
    form.Memo1->SetSelStart(0);
    Trigger(form, replace ? "SearchReplace1" : "Find");
    TFindDialog& dialog = replace ? *form.ReplaceDialog1 : *form.FindDialog1;
    dialog.activateWindow();
    // Activation arrives from the window system later, so this waits for it before any key is
    // sent.
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    dialog.FindEdit->setText("два");
    TReplaceDialog& replace_dialog = *form.ReplaceDialog1;
    replace_dialog.ReplaceEdit->setText("три");
    if (control == "ReplaceButton") {
        // "Заменить" replaces a selected occurrence.
        form.Memo1->SetSelStart(5);
        // Selects "два" at 5 to 7 of "один два". Without it the button would only find the word,
        // and the text would never become "один три".
        form.Memo1->SetSelLength(3);
    }
    // Moves the focus off both edit fields, so finding it in one of them later proves that the Alt
    // key put it there.
    dialog.CancelButton->setFocus();
    const QHash<QString, QWidget*> controls = {
        {"FindEdit", dialog.FindEdit},
        {"MatchCaseBox", dialog.MatchCaseBox},
        {"RegexBox", dialog.RegexBox},
        {"YoBox", dialog.YoBox},
        {"FindNextButton", dialog.FindNextButton},
        {"WholeWordBox", dialog.WholeWordBox},
        {"UpButton", dialog.UpButton},
        {"ReplaceEdit", replace_dialog.ReplaceEdit},
        {"ReplaceButton", replace_dialog.ReplaceButton},
        {"ReplaceAllButton", replace_dialog.ReplaceAllButton},
    };
    QWidget* target = controls.value(control);
    // Null for the edit fields, which the first branch below handles before button is used.
    auto* button = qobject_cast<QAbstractButton*>(target);
    // The key of a Russian letter, as the Russian keyboard layout gives it.
    QTest::sendKeyEvent(QTest::Click, &dialog, static_cast<Qt::Key>(letter[0].unicode()),
                        letter.toLower(), Qt::AltModifier);
    // A button's Alt key presses it as a click would, a moment later.
    if (qobject_cast<QLineEdit*>(target) != nullptr) {
        // An edit field gets the focus at once, so no waiting is needed here.
        QCOMPARE(QApplication::focusWidget(), target);
    } else if (button->isCheckable()) {
        // The checkable controls in the rows start unchecked, so being checked shows that the key
        // reached them.
        QTRY_VERIFY(button->isChecked());
    } else if (control == "FindNextButton") {
        // The caret was set to 0, so the search selects "два" at 5 in either dialog.
        QTRY_COMPARE(form.Memo1->SelStart(), 5);
        QCOMPARE(form.Memo1->SelLength(), 3);
    } else {
        // Left for Replace and Replace All, which both end with the same text since the word
        // occurs once.
        QTRY_COMPARE(Document(form), "один три");
    }
}

QTEST_MAIN(SearchTest)
#include "search_test.moc"
