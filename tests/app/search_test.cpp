#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/ansi.h"
#include "app/document_state.h"
#include "app/rich_edit.h"
#include "app_fixture.h"
#include "commands/find_dialog.h"
#include "commands/replace_dialog.h"

namespace {

const QString kNotFound = QStringLiteral("Искомый текст не найден");

// The document as the program holds it: Windows-1251 bytes from the test's own text.
void SetDocument(TForm1& form, const QString& text) {
    form.Memo1->SetText(ToAnsi(text));
}

QString Document(TForm1& form) {
    return FromAnsi(form.Memo1->Text());
}

// Counts the editor's change events, and still runs the program's handler.
std::shared_ptr<int> CountChanges(TForm1& form) {
    auto count = std::make_shared<int>(0);
    std::function<void()> handler = form.Memo1->OnChange;
    form.Memo1->OnChange = [count, handler] {
        ++*count;
        handler();
    };
    return count;
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void findNextWalksTheOccurrences_data();
    void findNextWalksTheOccurrences();
    void findTakesAtMost255CharactersOfTheSelection();
    void theFindDialogOpensAtItsTwoPlacements();
    void f3PressedInTheEditorGoesOnFromItsMatch();

    void replaceDialogSteps_data();
    void replaceDialogSteps();
    void replaceAllIsOneChangeAndOneUndoStep_data();
    void replaceAllIsOneChangeAndOneUndoStep();
    void replaceIsEnabledOnlyWhileTheEditorHoldsText();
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
    QTest::addColumn<int>("caret_after_failure");
    QTest::newRow("aaaa, a: every occurrence, then the end of the last")
        << "aaaa" << 0 << "a" << false << QList<int>{0, 1, 2, 3} << 4;
    QTest::newRow("aaaa, aa: 0 and 2, never overlapping")
        << "aaaa" << 0 << "aa" << false << QList<int>{0, 2} << 4;
    QTest::newRow("ПРИВЕТ found by привет")
        << "ну ПРИВЕТ" << 0 << "привет" << false << QList<int>{3} << 9;
    QTest::newRow("ПРИВЕТ not found by привет with match case")
        << "ну ПРИВЕТ" << 0 << "привет" << true << QList<int>{} << 0;
    QTest::newRow("привет found by привет with match case")
        << "ПРИВЕТ привет" << 0 << "привет" << true << QList<int>{7} << 13;
    QTest::newRow("Ёлка found by ёЛКА") << "Ёлка" << 0 << "ёЛКА" << false << QList<int>{0} << 4;
    QTest::newRow("a match after a line break counts CR LF as two")
        << "one\r\ntwo two" << 0 << "two" << false << QList<int>{5, 9} << 12;
    QTest::newRow("an occurrence before the caret is never found")
        << "ab ab" << 3 << "ab" << false << QList<int>{3} << 5;
    QTest::newRow("a failed search from 0") << "abc" << 0 << "x" << false << QList<int>{} << 0;
    QTest::newRow("a failed search leaves the caret where it began")
        << "abc abc" << 2 << "x" << false << QList<int>{} << 2;
    QTest::newRow("an empty document") << "" << 0 << "a" << false << QList<int>{} << 0;
    QTest::newRow("a find text no Windows-1251 text can hold is not a \"?\"")
        << "a?b" << 0 << "Ω" << false << QList<int>{} << 0;
}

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
    for (qsizetype press = 0; press <= found.size(); ++press) {
        if (press == 0) {
            QTest::mouseClick(dialog.FindNextButton, Qt::LeftButton);
        } else {
            Trigger(form, "FindNextT");
        }
        if (press < found.size()) {
            QCOMPARE(form.Memo1->SelStart(), found[press]);
            QCOMPARE(form.Memo1->SelLength(), static_cast<int>(find.size()));
            QVERIFY(app.dialogs.asked.isEmpty());
        }
    }
    QCOMPARE(form.Memo1->SelStart(), caret_after_failure);
    QCOMPARE(form.Memo1->SelLength(), 0);
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, kNotFound);
    QCOMPARE(app.dialogs.asked[0].caption, "Orvanel");
    QCOMPARE(app.dialogs.asked[0].icon, MessageIcon::Information);
    QCOMPARE(app.dialogs.asked[0].buttons, MessageButtons::Ok);
    QVERIFY(!dialog.isVisible());
    // The same press fails again: a failed search leaves where the next one begins.
    Trigger(form, "FindNextT");
    QCOMPARE(app.dialogs.asked.size(), 2);
    QCOMPARE(form.Memo1->SelStart(), caret_after_failure);
}

void SearchTest::findTakesAtMost255CharactersOfTheSelection() {
    AppFixture app;
    TForm1& form = app.Start();
    QString block;
    for (int i = 0; i < 300; ++i) {
        block.append(QChar(u'а' + i % 32));
    }
    SetDocument(form, block + "|" + block.left(255) + "|");
    form.Memo1->SetSelStart(0);
    form.Memo1->SetSelLength(300);
    Trigger(form, "Find");
    QCOMPARE(form.FindDialog1->FindText(), block.left(255));
    Trigger(form, "FindNextT");
    QCOMPARE(form.Memo1->SelStart(), 0);
    QCOMPARE(form.Memo1->SelLength(), 255);
    Trigger(form, "FindNextT");
    QCOMPARE(form.Memo1->SelStart(), 301);
    // Typed or pasted, the text stops at 255 characters as well.
    form.FindDialog1->FindEdit->setText(block);
    QCOMPARE(form.FindDialog1->FindText().size(), 255);
}

void SearchTest::theFindDialogOpensAtItsTwoPlacements() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SetDocument(form, "some text");
    TFindDialog& dialog = *form.FindDialog1;
    const QRect frame = form.frameGeometry();
    const int memo_top = form.Memo1->mapTo(&form, QPoint(0, 0)).y();
    QVERIFY(memo_top > 0);

    Trigger(form, "Find");
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.pos(), QPoint(frame.width() / 3, frame.height() / 2));
    QVERIFY(dialog.MatchCaseBox->isVisible());
    QVERIFY(!dialog.WholeWordBox->isVisible());
    QVERIFY(!dialog.DirectionBox->isVisible());
    QVERIFY(dialog.FindNextButton->isDefault());
    QCOMPARE(dialog.FindNextButton->text(), "Найти далее");
    QCOMPARE(dialog.windowTitle(), "Найти");
    QCOMPARE(dialog.FindText(), "");
    dialog.CloseDialog();

    // Find next with nothing to look for opens the dialog instead of searching.
    form.Memo1->SetSelStart(5);
    form.Memo1->SetSelLength(4);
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
    QVERIFY(QTest::qWaitForWindowActive(&form));
    SetDocument(form, "ab ab ab ab");
    form.Memo1->SetSelStart(0);
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_F, Qt::ControlModifier);
    TFindDialog& dialog = *form.FindDialog1;
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(dialog.FindEdit, "ab");
    QTest::keyPress(dialog.FindEdit, Qt::Key_Return);
    QCOMPARE(form.Memo1->SelStart(), 0);
    QTest::keyRelease(form.Memo1, Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const int expected : {3, 6, 9}) {
        QTest::keyClick(form.Memo1, Qt::Key_F3);
        QCOMPARE(form.Memo1->SelStart(), expected);
        QCOMPARE(form.Memo1->SelLength(), 2);
    }
    QTest::keyClick(form.Memo1, Qt::Key_F3);
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(form.Memo1->SelStart(), 11);
    // A key the editor acts on still records where the caret went.
    QTest::keyClick(form.Memo1, Qt::Key_Home);
    QCOMPARE(form.LastSelStart, 0);
    QTest::keyClick(form.Memo1, Qt::Key_F3);
    QCOMPARE(form.Memo1->SelStart(), 0);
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
    QTest::newRow("find next selects the first occurrence after the caret")
        << "cat cat" << 1 << 0 << "cat"
        << "" << false << false << true << QStringList{"find"} << "cat cat" << 4 << 3 << none;
    QTest::newRow("replace changes the selected occurrence and selects the next")
        << "cat cat cat" << 0 << 3 << "CAT"
        << "dog" << false << false << true << QStringList{"replace"} << "dog cat cat" << 4 << 3
        << none;
    QTest::newRow("replace with nothing matching selected only finds")
        << "cat cat" << 0 << 2 << "cat"
        << "dog" << false << false << true << QStringList{"replace"} << "cat cat" << 4 << 3 << none;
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
    QTest::newRow("up: from the selection back to the start")
        << "ab ab ab" << 8 << 0 << "ab"
        << "" << false << false << false << QStringList{"find", "find", "find", "find"}
        << "ab ab ab" << 0 << 2 << QStringList{"Text not found: \"ab\""};
    QTest::newRow("up: replace goes on before what it put in")
        << "a a" << 2 << 1 << "a"
        << "aa" << false << false << false << QStringList{"replace"} << "a aa" << 0 << 1 << none;
    QTest::newRow("not found: the box names the find text")
        << "abc" << 0 << 0 << "xyz"
        << "" << false << false << true << QStringList{"find"} << "abc" << 0 << 0
        << QStringList{"Text not found: \"xyz\""};
    QTest::newRow("replace all: every occurrence, Cyrillic case folded")
        << "Привет, ПРИВЕТ и привет" << 0 << 0 << "привет"
        << "мир" << false << false << true << QStringList{"all"} << "мир, мир и мир" << 0 << 0
        << none;
    QTest::newRow("replace all: match case and whole word")
        << "cat Cat cats cat" << 0 << 0 << "cat"
        << "dog" << true << true << true << QStringList{"all"} << "dog Cat cats dog" << 0 << 0
        << none;
    QTest::newRow("replace all: nothing found")
        << "abc" << 1 << 0 << "x"
        << "y" << false << false << true << QStringList{"all"} << "abc" << 1 << 0
        << QStringList{"Text not found: \"x\""};
}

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
    QVERIFY(dialog.isVisible());
    QVERIFY(!form.FindDialog1->isVisible());
    if (Document(form) == text) {
        QCOMPARE(form.LastSelStart, last_sel_start);
    }
}

void SearchTest::replaceAllIsOneChangeAndOneUndoStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("on one line") << "a-a-a"
                                 << "bb-bb-bb";
    QTest::newRow("over line breaks") << "a\r\na\r\n\r\na"
                                      << "bb\r\nbb\r\n\r\nbb";
}

void SearchTest::replaceAllIsOneChangeAndOneUndoStep() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    AppFixture app;
    TForm1& form = app.Start();
    SetDocument(form, text);
    form.Document().SetModified(false);
    const std::shared_ptr<int> changes = CountChanges(form);
    Trigger(form, "SearchReplace1");
    form.ReplaceDialog1->FindEdit->setText("A");
    form.ReplaceDialog1->ReplaceEdit->setText("bb");
    QTest::mouseClick(form.ReplaceDialog1->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(Document(form), result);
    QCOMPARE(*changes, 1);
    QVERIFY(form.Document().Modified());
    Trigger(form, "Cancel");
    QCOMPARE(Document(form), text);
}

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
    replace->trigger();
    QVERIFY(!form.ReplaceDialog1->isVisible());
    for (const QString& text : {QString("\r\n"), QString(""), QString("x")}) {
        SetDocument(form, text);
        QCOMPARE(replace->isEnabled(), !text.isEmpty());
    }
    Trigger(form, "ClearD");
    QVERIFY(!replace->isEnabled());
}

QTEST_MAIN(SearchTest)
#include "search_test.moc"
