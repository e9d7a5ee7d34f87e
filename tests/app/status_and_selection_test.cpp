/*
 * Tests the status bar's panels and the commands that depend on a selection, mostly through the
 * started form. Hints must not cover the panels, the editing commands must follow the selection
 * however it was made, and a passing message must give way to the panel's own text in time. The
 * last test needs no form: it sets a panel label beside a plain QLabel and compares their sizes
 * and pixels. Three of the tests take their cases from the function of the same name ending in
 * _data, one run for each row.
 */
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "screen_grab.h"
#include "ui/panel_label.h"
#include "ui/status_bar.h"

using namespace std::string_literals;

class StatusAndSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void hintsLeaveTheStatusPanelsAlone_data();
    void hintsLeaveTheStatusPanelsAlone();
    void selectionCommandsFollowTheSelectionHoweverMade_data();
    void selectionCommandsFollowTheSelectionHoweverMade();
    void aMessageStandsSixSecondsFromTheLastOne();
    void aPanelLooksAndMeasuresAsALabel_data();
    void aPanelLooksAndMeasuresAsALabel();
};

void StatusAndSelectionTest::hintsLeaveTheStatusPanelsAlone_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("hint");
    // A row pairs an action's id with the tool tip it must carry; the row's name repeats the hint.
    QTest::newRow("Создать") << "Create"
                             << "Создать";
    QTest::newRow("Открыть") << "Openq"
                             << "Открыть";
    QTest::newRow("Просмотр в Браузере") << "Browserr"
                                         << "Просмотр в Браузере";
    QTest::newRow("Справка") << "Helper"
                             << "Справка";
}

void StatusAndSelectionTest::hintsLeaveTheStatusPanelsAlone() {
    QFETCH(QString, action);
    QFETCH(QString, hint);
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAction* shown = form.ActionManager1->Action(action.toStdString());
    // The hint itself has to be there, so an empty status bar below cannot come from an action
    // without one.
    QCOMPARE(shown->toolTip(), hint);
    // What a tool button and a menu item do when the mouse comes over them.
    QWidget* button = form.ActionToolBar1->widgetForAction(shown);
    QVERIFY(button != nullptr);
    QTest::mouseMove(button);
    // showStatusText sends a status tip event to the widget it is given; in a main window such an
    // event normally ends as a message over the status bar. The tool bar button and the menu bar
    // are the two places it starts from here.
    shown->showStatusText(button);
    shown->showStatusText(form.ActionMainMenuBar1);
    QApplication::processEvents();
    // An empty current message means that no hint covers the panels, and panel 0 must still read
    // as it did.
    QCOMPARE(form.StatusBar1->currentMessage(), QString());
    QCOMPARE(form.StatusBar1->PanelText(0), "   Orvanel v1.0 (build 1.06.2)");
}

// `how` lists steps parted by blanks, and `selected` says whether a selection is left after the
// last of them. The rows with two steps first make a selection and then drop it with a plain arrow
// key.
void StatusAndSelectionTest::selectionCommandsFollowTheSelectionHoweverMade_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Shift+Right") << "shift-right" << true;
    QTest::newRow("Shift+End") << "shift-end" << true;
    QTest::newRow("Ctrl+A") << "ctrl-a" << true;
    QTest::newRow("the command Выделить все") << "SelAll" << true;
    QTest::newRow("Shift+Right, then Right") << "shift-right right" << false;
    QTest::newRow("Ctrl+A, then Left") << "ctrl-a left" << false;
}

void StatusAndSelectionTest::selectionCommandsFollowTheSelectionHoweverMade() {
    QFETCH(QString, how);
    QFETCH(bool, selected);
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    form.Memo1->SetText("some text");
    // With the caret at 0, Shift+Right selects "s" and Shift+End the whole of "some text".
    form.Memo1->SetSelStart(0);
    form.Memo1->setFocus();
    for (const QString& step : how.split(' ')) {
        if (step == "shift-right") {
            QTest::keyClick(form.Memo1, Qt::Key_Right, Qt::ShiftModifier);
        } else if (step == "shift-end") {
            QTest::keyClick(form.Memo1, Qt::Key_End, Qt::ShiftModifier);
        } else if (step == "ctrl-a") {
            QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
        } else if (step == "right") {
            QTest::keyClick(form.Memo1, Qt::Key_Right);
        } else if (step == "left") {
            QTest::keyClick(form.Memo1, Qt::Key_Left);
        } else {
            // A step that is none of the key names is taken as the id of an action, as "SelAll"
            // is.
            form.ActionManager1->Action(step.toStdString())->trigger();
        }
    }
    QCOMPARE(!form.Memo1->SelText().empty(), selected);
    // Each command must be enabled exactly when something is selected, so one that stays on after
    // the selection is dropped fails as well. The id is the message that tells which one failed.
    for (const char* id : {"Cutq", "Copyq", "Delq", "SaveSelT"}) {
        QVERIFY2(form.ActionManager1->Action(id)->isEnabled() == selected, id);
    }
}

void StatusAndSelectionTest::aMessageStandsSixSecondsFromTheLastOne() {
    AppFixture app;
    TForm1& form = app.Start();
    TStatusBar& bar = *form.StatusBar1;
    // The panel's own text, which has to come back once a message has run out.
    bar.SetPanelText(1, "own");
    bar.ShowForAWhile(1, "first");
    // Time moves only by Advance, in milliseconds, so the test takes no real seconds and can stop
    // just before a limit.
    app.timers.Advance(4000);
    // A second message shows for six seconds of its own, and the panel's text comes back after.
    bar.ShowForAWhile(1, "second");
    // The clock now stands at 9999. The first message would have ended at 6000, so "second" still
    // showing proves that its time was counted anew from 4000; one millisecond more ends it at
    // 10000.
    app.timers.Advance(5999);
    QCOMPARE(bar.PanelText(1), "second");
    app.timers.Advance(1);
    QCOMPARE(bar.PanelText(1), "own");
    // The panel's own text written during a message ends it for good.
    bar.ShowForAWhile(1, "third");
    bar.SetPanelText(1, "newer");
    // Ten times the length of a message passes, so a timer left over from "third" would have run
    // out and put "own" back.
    app.timers.Advance(60000);
    QCOMPARE(bar.PanelText(1), "newer");
}

// Each row goes from `text` to `next` in a panel of `width` pixels. The pairs cover a change in
// the last digit, a text that gets shorter and must leave no remains, one too wide for its 90
// pixels, characters drawn from another font, and a start from empty.
void StatusAndSelectionTest::aPanelLooksAndMeasuresAsALabel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("width");
    QTest::newRow("the caret read-out") << "Строка: 12763, Столбец: 56"
                                        << "Строка: 12763, Столбец: 57" << 300;
    QTest::newRow("a read-out that gets shorter") << "Строка: 9, Столбец: 100"
                                                  << "Строка: 9, Столбец: 99" << 300;
    QTest::newRow("a read-out wider than its panel") << "Строка: 1123545, Столбец: 1234567"
                                                     << "Строка: 1123545, Столбец: 1234568" << 90;
    QTest::newRow("a path") << "/home/user/Документы/письмо.txt"
                            << "/home/user/Документы/ответ.txt" << 300;
    QTest::newRow("a character of a fallback font") << "Файл ☃ готов"
                                                    << "Файл ☃ готов!" << 300;
    QTest::newRow("from a fallback font to the panel's own") << "Файл ☃"
                                                             << "Файл" << 300;
    QTest::newRow("from nothing") << ""
                                  << "Строка: 1, Столбец: 1" << 300;
}

void StatusAndSelectionTest::aPanelLooksAndMeasuresAsALabel() {
    QFETCH(QString, text);
    QFETCH(QString, next);
    QFETCH(int, width);
    QWidget window;
    QLabel label(&window);
    TPanelLabel panel(&window);
    // Both get the same frame, format, text and size, so a difference in the images can come only
    // from how the panel draws. The cast gives the list a single element type.
    for (QLabel* shown : {&label, static_cast<QLabel*>(&panel)}) {
        shown->setFrameShape(QFrame::Panel);
        shown->setFrameShadow(QFrame::Sunken);
        shown->setTextFormat(Qt::PlainText);
        shown->setText(text);
        shown->setFixedSize(width, 20);
    }
    // The label is 20 pixels high at the top of the window; 30 pixels down, the panel does not
    // overlap it.
    panel.move(0, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The sizes must agree too, as layouts rely on them; the images then compare the first, full
    // painting.
    QCOMPARE(panel.sizeHint(), label.sizeHint());
    QCOMPARE(panel.minimumSizeHint(), label.minimumSizeHint());
    QCOMPARE(panel.grab().toImage(), label.grab().toImage());
    // A new text repaints part of the panel: what the window shows is what the label shows.
    panel.ShowText(next);
    label.setText(next);
    // Lets the pending repaint reach the window before its contents are compared.
    QApplication::processEvents();
    QCOMPARE(ShownOnScreen(panel), PaintedWhole(label));
    // The text and the size hint must follow ShowText as well, not just the pixels.
    QCOMPARE(panel.text(), next);
    QCOMPARE(panel.sizeHint(), label.sizeHint());
}

QTEST_MAIN(StatusAndSelectionTest)
#include "status_and_selection_test.moc"
