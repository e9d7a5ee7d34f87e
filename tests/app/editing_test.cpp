/*
 * Drives the editor form through its named actions and checks what they leave in the memo, the
 * clipboard, the message boxes and main.ini. Each test starts a fresh form from its own
 * AppFixture, sets text and selection, fires an action with Trigger and compares the result.
 * Dialog answers are queued in app.dialogs before the action that asks for them, and what the form
 * showed is read back from the same object.
 */
#include <QApplication>
#include <QClipboard>
#include <QTextDocument>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/ini_text.h"

using namespace std::string_literals;

class EditingTest : public QObject {
    Q_OBJECT

private slots:
    void statisticsCountCharactersAndLines_data();
    void statisticsCountCharactersAndLines();
    void clipboardUndoAndClear();
    void wordWrapTogglesWithItsScrollBars();
    void alignmentChecksOneAction();
    void fontDialogWritesSizeColorAndASingleStyle();
};

void EditingTest::statisticsCountCharactersAndLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("without_blanks");
    QTest::addColumn<int>("with_blanks");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty document") << QByteArray("") << 0 << 0 << 0;
    // The CR LF pair counts in neither total: a, b and c make 3, the blank makes 4.
    QTest::newRow("two lines") << QByteArray("a b\r\nc") << 3 << 4 << 2;
    // A break at the very end opens no further line, so the count stays 2 rather than 3.
    QTest::newRow("final line break") << QByteArray("a b\r\nc\r\n") << 3 << 4 << 2;
    QTest::newRow("a tab counts in both") << QByteArray("\tx") << 2 << 2 << 1;
}

void EditingTest::statisticsCountCharactersAndLines() {
    QFETCH(QByteArray, text);
    QFETCH(int, without_blanks);
    QFETCH(int, with_blanks);
    QFETCH(int, lines);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText(text.toStdString());
    Trigger(form, "Statistyk");
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].caption, "Краткая статистика");
    QCOMPARE(app.dialogs.asked[0].text,
             QString("Количество символов (без пробелов): %1\n\rКоличество символов (с пробелами): "
                     "%2\n\rВсего строк в документе: %3")
                 .arg(without_blanks)
                 .arg(with_blanks)
                 .arg(lines));
}

void EditingTest::clipboardUndoAndClear() {
    AppFixture app;
    TForm1& form = app.Start();
    // The window has to be on screen before the mouse move below is sent to the memo's viewport.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->SetText("one two");
    form.Memo1->SetSelStart(0);
    // Four characters take in the blank after "one", so the cut leaves "two" with no leading
    // blank.
    form.Memo1->SetSelLength(4);
    // Cutting is enabled by the mouse moving over a selection.
    QTest::mouseMove(form.Memo1->viewport(), QPoint(40, 10));
    Trigger(form, "Cutq");
    QCOMPARE(form.Memo1->Text(), "two"s);
    QCOMPARE(QApplication::clipboard()->text(), "one ");
    form.Memo1->SetSelStart(3);
    Trigger(form, "Paste");
    QCOMPARE(form.Memo1->Text(), "twoone "s);
    Trigger(form, "Cancel");
    QCOMPARE(QString::fromStdString(form.Memo1->Text()), "two");
    form.Memo1->SetSelStart(0);
    form.Memo1->SetSelLength(1);
    Trigger(form, "Delq");
    QCOMPARE(form.Memo1->Text(), "wo"s);
    // The edits above may have set the flag; with it cleared, only ClearD can account for the
    // final check.
    form.Document().SetModified(false);
    Trigger(form, "ClearD");
    QCOMPARE(form.Memo1->Text(), ""s);
    QVERIFY(form.Document().Modified());
}

void EditingTest::wordWrapTogglesWithItsScrollBars() {
    AppFixture app;
    TForm1& form = app.Start();
    QAction* action = form.ActionManager1->Action("WordWrap");
    Trigger(form, "WordWrap");
    QVERIFY(!form.Memo1->WordWrap());
    QVERIFY(!action->isChecked());
    // Without wrapping, lines can run past the right edge, so a horizontal bar joins the vertical
    // one.
    QCOMPARE(form.Memo1->ScrollBars(), TRichEdit::TScrollStyle::Both);
    Trigger(form, "WordWrap");
    QVERIFY(form.Memo1->WordWrap());
    QVERIFY(action->isChecked());
    QCOMPARE(form.Memo1->ScrollBars(), TRichEdit::TScrollStyle::Vertical);
}

void EditingTest::alignmentChecksOneAction() {
    AppFixture app;
    TForm1& form = app.Start();
    Trigger(form, "PoCentru");
    QCOMPARE(form.Memo1->Alignment(), TRichEdit::TAlignment::Center);
    // A short line stands in the middle of the text's width.
    form.Memo1->SetText("x");
    const int middle = form.Memo1->FormattingRect().width() / 2;
    // The tolerance is an eighth of the text width: at 400 pixels the middle is 200 and the caret
    // must lie less than 50 from it.
    QVERIFY(std::abs(form.Memo1->CaretRect(0).center().x() - middle) < middle / 4);
    QVERIFY(form.ActionManager1->Action("PoCentru")->isChecked());
    QVERIFY(!form.ActionManager1->Action("PoLevomu")->isChecked());
    QVERIFY(!form.ActionManager1->Action("PoPravomu")->isChecked());
    // A second trigger of the checked action must not uncheck it, as a plain toggle would.
    Trigger(form, "PoCentru");
    QVERIFY(form.ActionManager1->Action("PoCentru")->isChecked());
    Trigger(form, "PoPravomu");
    QCOMPARE(form.Memo1->Alignment(), TRichEdit::TAlignment::Right);
    QVERIFY(!form.ActionManager1->Action("PoCentru")->isChecked());
}

void EditingTest::fontDialogWritesSizeColorAndASingleStyle() {
    AppFixture app;
    TForm1& form = app.Start();
    const auto value = [&](const char* key) {
        const auto found = ini::Find(app.Read("main.ini"), "Editor", key);
        return found ? QString::fromStdString(*found) : QString("<none>");
    };
    // The empty optional answers the dialog with no font. Size and color are in the file
    // afterwards, but no style key.
    app.dialogs.fonts.push_back(std::nullopt);
    Trigger(form, "Font");
    QCOMPARE(app.dialogs.fonts_offered.front().family(), "MS Sans Serif");
    QCOMPARE(value("FontSize"), "12");
    QCOMPARE(value("TextColor"), "0");
    QCOMPARE(value("TextStyle"), "<none>");

    QFont italic("Arial", 14);
    italic.setItalic(true);
    app.dialogs.fonts.push_back(std::pair{italic, QColor(0x10, 0x20, 0x30)});
    Trigger(form, "Font");
    QCOMPARE(form.Memo1->font().family(), "Arial");
    QCOMPARE(form.Memo1->FontColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(value("FontSize"), "14");
    // Red sits in the lowest byte: 0x10, 0x20, 0x30 become 0x302010, stored as decimal 3153936.
    QCOMPARE(value("TextColor"), QString::number(0x302010));
    QCOMPARE(value("TextStyle"), "1");

    QFont bold_italic = italic;
    bold_italic.setBold(true);
    app.dialogs.fonts.push_back(std::pair{bold_italic, QColor(0, 0, 0)});
    Trigger(form, "Font");
    // Adding bold to italic leaves the stored value at 1, because the key holds a single style and
    // not a combination.
    QCOMPARE(value("TextStyle"), "1");
}

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
