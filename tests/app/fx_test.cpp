#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/action_manager.h"
#include "app/ansi.h"
#include "app/rich_edit.h"
#include "app_fixture.h"
#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"

using namespace std::string_literals;

namespace {

struct FixedClock : Clock {
    QDateTime now;
    QDateTime Now() const override { return now; }
};

void Trigger(TForm1& form, const char* id) {
    form.ActionManager1->Action(id)->trigger();
}

// Runs `fill` on the dialog once it is shown modally, then presses its OK or Cancel.
template <class Dialog, class Fill>
void WhenShown(Dialog* dialog, Fill fill, bool ok) {
    QTimer::singleShot(0, dialog, [=] {
        fill();
        (ok ? dialog->Button1 : dialog->Button2)->click();
    });
}

}  // namespace

class FxTest : public QObject {
    Q_OBJECT

  private slots:
    void stampsInRussianFormats();
    void morningOrEveningByTheHour_data();
    void morningOrEveningByTheHour();
    void stampsReplaceTheSelection();
    void encloseSelectionOrCaret();
    void encloseDialogKeepsItsFields();
    void indentSetsTheTextEdges();
    void spinFieldsReadNonIntegersAsZero();
    void keyboardLayoutsLeaveTheDocument();
};

void FxTest::stampsInRussianFormats() {
    const DateStamps stamps{QLocale(QLocale::Russian, QLocale::Russia)};
    const QDate date(2004, 3, 5);
    QCOMPARE(stamps.ShortDate(date), "05.03.2004");
    QCOMPARE(stamps.Weekday(date), "пятница");
    QCOMPARE(stamps.Month(date), "март");
    QCOMPARE(stamps.FullPhrase(date), "Сегодня 5 марта 2004 года, пятница");
    QCOMPARE(stamps.ShortTime(QTime(14, 5, 30)), "14:05");
    QCOMPARE(stamps.LongTime(QTime(14, 5, 30)), "14:05:30");
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(14, 5, 30))), "05.03.2004 14:05:30");
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(0, 0))), "05.03.2004");
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(0, 0, 1))), "05.03.2004 00:00:01");
}

void FxTest::morningOrEveningByTheHour_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("11:59") << QTime(11, 59) << "Сейчас утро";
    QTest::newRow("12:00") << QTime(12, 0) << "Сейчас вечер";
    QTest::newRow("0:30") << QTime(0, 30) << "Сейчас утро";
    QTest::newRow("23:59") << QTime(23, 59) << "Сейчас вечер";
}

void FxTest::morningOrEveningByTheHour() {
    QFETCH(QTime, time);
    QFETCH(QString, stamp);
    FixedClock clock;
    clock.now = QDateTime(QDate(2004, 3, 5), time);
    AppFixture app;
    app.clock = &clock;
    TForm1& form = app.Start();
    Trigger(form, "MorningOrNight");
    QCOMPARE(FromAnsi(form.Memo1->Text()), stamp);
}

void FxTest::stampsReplaceTheSelection() {
    FixedClock clock;
    clock.now = QDateTime(QDate(2004, 3, 5), QTime(0, 0));
    AppFixture app;
    app.clock = &clock;
    TForm1& form = app.Start();
    form.Memo1->SetText("[old]");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(3);
    Trigger(form, "DataTime");
    const QString expected =
        "[" + QLocale::system().toString(QDate(2004, 3, 5), QLocale::ShortFormat) + "]";
    QCOMPARE(FromAnsi(form.Memo1->Text()), expected);
    QCOMPARE(form.Memo1->SelStart(), expected.size() - 1);
    QVERIFY(form.DocumentModified);
}

void FxTest::encloseSelectionOrCaret() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("x abc y");
    form.Memo1->SetSelStart(2);
    form.Memo1->SetSelLength(3);
    WhenShown(
        form.GString,
        [&] {
            form.GString->Edit1->setText("[");
            form.GString->Edit2->setText("]");
        },
        true);
    Trigger(form, "StringIn");
    QCOMPARE(form.Memo1->Text(), "x [abc] y"s);
    QCOMPARE(form.Memo1->SelStart(), 7);

    form.Memo1->SetSelStart(0);
    WhenShown(
        form.GString,
        [&] {
            form.GString->Edit1->clear();
            form.GString->Edit2->clear();
        },
        true);
    Trigger(form, "StringIn");
    QCOMPARE(form.Memo1->Text(), " x [abc] y"s);
    QCOMPARE(form.Memo1->SelStart(), 1);
}

void FxTest::encloseDialogKeepsItsFields() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("text");
    WhenShown(
        form.GString, [&] { form.GString->Edit1->setText("<b>"); }, false);
    Trigger(form, "StringIn");
    QCOMPARE(form.Memo1->Text(), "text"s);
    QString seen;
    WhenShown(
        form.GString, [&] { seen = form.GString->Edit1->text(); }, false);
    Trigger(form, "StringIn");
    QCOMPARE(seen, "<b>");
    QCOMPARE(form.GString->windowTitle(), "Заключить сроку в...");
    QVERIFY(form.GString->windowFlags() & Qt::WindowStaysOnTopHint);
}

void FxTest::indentSetsTheTextEdges() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect before = form.Memo1->FormattingRect();
    WhenShown(
        form.OTS,
        [&] {
            form.OTS->SP1->SetText("20");
            form.OTS->SP2->SetText("10");
        },
        true);
    Trigger(form, "Otstup");
    QApplication::processEvents();
    const QRect after = form.Memo1->FormattingRect();
    QCOMPARE(after.left(), 20);
    QCOMPARE(after.top(), 10);
    QCOMPARE(after.right(), before.right());
    QCOMPARE(after.bottom(), before.bottom());
    // The caret of the first character stands at the text's left edge (give or take its width).
    const int caret_x =
        form.Memo1->cursorRect(QTextCursor(form.Memo1->document()->begin())).center().x() +
        form.Memo1->viewport()->geometry().left() - form.Memo1->contentsRect().left();
    QVERIFY2(std::abs(caret_x - 20) <= 1, qPrintable(QString::number(caret_x)));

    WhenShown(
        form.OTS,
        [&] {
            form.OTS->SP1->SetText("");
            form.OTS->SP2->SetText("");
        },
        true);
    Trigger(form, "Otstup");
    QApplication::processEvents();
    QCOMPARE(form.Memo1->FormattingRect().topLeft(), QPoint(0, 0));
}

void FxTest::spinFieldsReadNonIntegersAsZero() {
    AppFixture app;
    TForm1& form = app.Start();
    TSpinEdit* field = form.OTS->SP1;
    QCOMPARE(field->Value(), 0);
    field->SetText("999");
    QCOMPARE(field->Value(), 999);
    field->SetText("-50");
    QCOMPARE(field->Value(), -50);
    field->SetText("");
    QTest::keyClicks(field, "12345");
    QCOMPARE(field->Text(), "123");
    field->SetText("-");
    QCOMPARE(field->Value(), 0);
}

void FxTest::keyboardLayoutsLeaveTheDocument() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("keep");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(2);
    form.DocumentModified = false;
    Trigger(form, "RUSs");
    Trigger(form, "ENGg");
    QCOMPARE(form.Memo1->Text(), "keep"s);
    QCOMPARE(form.Memo1->SelText(), "ee"s);
    QVERIFY(!form.DocumentModified);
    QVERIFY(app.dialogs.asked.isEmpty());
}

QTEST_MAIN(FxTest)
#include "fx_test.moc"
