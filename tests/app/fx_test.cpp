/*
 * Checks the commands that insert or transform text: date and time stamps, enclosing strings,
 * indents, code page and encoding conversions, and the ciphers. Most tests start a form from
 * AppFixture, fill Memo1, trigger an action by name and compare the memo's bytes, the caret, the
 * Modified flag and the recorded message boxes. Time comes from a FixedClock handed to the fixture
 * before Start. Modal dialogs are operated by WhenShown, which must be called before the Trigger
 * that opens them, while simpler prompts take their answers from queues in app.dialogs.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/document_state.h"

using namespace std::string_literals;

namespace {

// A clock that stands still at the time a test gives it. The fixture receives only a pointer, so
// the tests declare the clock before the fixture, which makes it outlive the form.
struct FixedClock : Clock {
    QDateTime now;
    QDateTime Now() const override { return now; }
};

// Runs `fill` on the dialog once it is shown modally, then presses its OK or Cancel.
template <class Dialog, class Fill>
void WhenShown(Dialog* dialog, Fill fill, bool ok) {
    // A zero timer fires only when an event loop runs, here the one the modal dialog starts inside
    // Trigger, which blocks until the button closes it. The lambda copies `fill`, but what `fill`
    // captured by reference must still exist at that point. With the dialog as context, the call
    // is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [=] {
        fill();
        (ok ? dialog->Button1 : dialog->Button2)->click();
    });
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one that shares its name. The names must therefore match exactly, or the rows are not found.
class FxTest : public QObject {
    Q_OBJECT

private slots:
    void stampsInRussianFormats();
    void stampsWithoutRegionalSettingsAreRussian_data();
    void stampsWithoutRegionalSettingsAreRussian();
    void editorStampsWithoutRegionalSettings();
    void morningOrEveningByTheHour_data();
    void morningOrEveningByTheHour();
    void stampsReplaceTheSelection();
    void encloseSelectionOrCaret();
    void encloseDialogKeepsItsFields();
    void smallDialogsShowTheirWholeCaption();
    void indentSetsTheTextEdges();
    void indentTakesNegativeEdgesAndPaintsItsMarginsInTheEditorColor();
    void spinFieldsReadNonIntegersAsZero();
    void keyboardLayoutsLeaveTheDocument();
    void commandsTakeTheSelectionOrTheWholeText_data();
    void commandsTakeTheSelectionOrTheWholeText();
    void equalResultLeavesTheEditorUntouched();
    void zeroByteInAResultEndsTheText();
    void dosCommandsSwitchTheFont();
    void failedMimeDecodeEndsInTheErrorBoxAndKeepsTheText();
    void cipherAsksForTheCodeUnseen();
    void cipherAndXorKeepEveryCharacter_data();
    void cipherAndXorKeepEveryCharacter();
    void textNotInTheFormatSaysSoAndKeepsTheDocument_data();
    void textNotInTheFormatSaysSoAndKeepsTheDocument();
};

void FxTest::stampsInRussianFormats() {
    const DateStamps stamps{QLocale(QLocale::Russian, QLocale::Russia)};
    const QDate date(2004, 3, 5);
    QCOMPARE(stamps.ShortDate(date), "05.03.2004");
    QCOMPARE(stamps.Weekday(date), "пятница");
    QCOMPARE(stamps.Month(date), "март");
    // The phrase needs the genitive "марта", while Month alone gives the nominative "март", so the
    // two cannot share one month name.
    QCOMPARE(stamps.FullPhrase(date), "Сегодня 5 марта 2004 года, пятница");
    QCOMPARE(stamps.ShortTime(QTime(14, 5, 30)), "14:05");
    QCOMPARE(stamps.LongTime(QTime(14, 5, 30)), "14:05:30");
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(14, 5, 30))), "05.03.2004 14:05:30");
    // Exactly midnight counts as a date without a time and the time is left out; one second later
    // it is back.
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(0, 0))), "05.03.2004");
    QCOMPARE(stamps.Standard(QDateTime(date, QTime(0, 0, 1))), "05.03.2004 00:00:01");
}

void FxTest::stampsWithoutRegionalSettingsAreRussian_data() {
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("short_time");
    QTest::addColumn<QString>("full");
    // The C and POSIX locales stand for a system with no regional settings, and RegionalLocale
    // puts Russian in their place.
    QTest::newRow("C, no regional settings") << QLocale::c() << "20.12.2026"
                                             << "воскресенье"
                                             << "14:05"
                                             << "Сегодня 20 декабря 2026 года, воскресенье";
    QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << "20.12.2026"
                           << "воскресенье"
                           << "14:05"
                           << "Сегодня 20 декабря 2026 года, воскресенье";
    // Any other locale is kept. Only the date's own words follow it, while the fixed words of the
    // full phrase stay Russian.
    QTest::newRow("real settings stay: US English")
        << QLocale(QLocale::English, QLocale::UnitedStates) << "12/20/26"
        << "Sunday"
        << "2:05 PM"
        << "Сегодня 20 December 2026 года, Sunday";
    QTest::newRow("real settings stay: German")
        << QLocale(QLocale::German, QLocale::Germany) << "20.12.26"
        << "Sonntag"
        << "14:05"
        << "Сегодня 20 Dezember 2026 года, Sonntag";
}

void FxTest::stampsWithoutRegionalSettingsAreRussian() {
    QFETCH(QLocale, system);
    QFETCH(QString, date);
    QFETCH(QString, weekday);
    QFETCH(QString, short_time);
    QFETCH(QString, full);
    const DateStamps stamps{DateStamps::RegionalLocale(system)};
    // Day 20 cannot be read as a month, so a swapped order of day and month would show.
    const QDate day(2026, 12, 20);
    QCOMPARE(stamps.ShortDate(day), date);
    QCOMPARE(stamps.Weekday(day), weekday);
    QCOMPARE(stamps.ShortTime(QTime(14, 5, 9)), short_time);
    QCOMPARE(stamps.FullPhrase(day), full);
}

void FxTest::editorStampsWithoutRegionalSettings() {
    // The form takes its locale from the system, which the test cannot change, so it makes sense
    // only where that locale is C.
    if (QLocale::system().language() != QLocale::C) {
        QSKIP("the tests run with regional settings; the C locale's case is not reached");
    }
    FixedClock clock;
    clock.now = QDateTime(QDate(2026, 12, 20), QTime(14, 5, 9));
    AppFixture app;
    app.clock = &clock;
    TForm1& form = app.Start();
    Trigger(form, "HourM");
    // Each stamp leaves the caret behind itself, so the blank written over the empty selection
    // lands between two stamps.
    form.Memo1->SetSelText(" ");
    Trigger(form, "DMG");
    form.Memo1->SetSelText(" ");
    Trigger(form, "Mounth");
    // The memo holds single-byte text, which FromAnsi turns into a QString for the comparison.
    QCOMPARE(FromAnsi(form.Memo1->Text()), "14:05 20.12.2026 декабрь");
}

// The rows sit on both sides of noon and near both ends of the day: 11:59 is still morning, 12:00
// is already evening, and half past midnight is morning again.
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
    // At exactly midnight DateStamps::Standard gives the date without a time, and the stamp
    // expected below has none either.
    clock.now = QDateTime(QDate(2004, 3, 5), QTime(0, 0));
    AppFixture app;
    app.clock = &clock;
    TForm1& form = app.Start();
    form.Memo1->SetText("[old]");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(3);
    Trigger(form, "DataTime");
    // Built from the system's locale instead of a literal, so that the test holds under whatever
    // regional settings it runs with.
    const QString expected = "[" +
                             DateStamps::RegionalLocale(QLocale::system())
                                 .toString(QDate(2004, 3, 5), QLocale::ShortFormat) +
                             "]";
    QCOMPARE(FromAnsi(form.Memo1->Text()), expected);
    // The caret ends between the stamp and the closing bracket. With "[05.03.2004]", 12 characters
    // long, that is position 11.
    QCOMPARE(form.Memo1->SelStart(), expected.size() - 1);
    QVERIFY(form.Document().Modified());
}

void FxTest::encloseSelectionOrCaret() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("x abc y");
    form.Memo1->SetSelStart(2);
    form.Memo1->SetSelLength(3);
    WhenShown(
        form.GString.Get(),
        [&] {
            form.GString->Edit1->setText("[");
            form.GString->Edit2->setText("]");
        },
        true);
    Trigger(form, "StringIn");
    QCOMPARE(form.Memo1->Text(), "x [abc] y"s);
    // The caret goes behind the closing string: "x [abc]" is 7 characters long.
    QCOMPARE(form.Memo1->SelStart(), 7);

    // Now there is a caret but no selection, and both strings are empty. The command still inserts
    // one blank at the caret and moves past it.
    form.Memo1->SetSelStart(0);
    WhenShown(
        form.GString.Get(),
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
    // Cancelling must leave the text alone and yet keep what was typed, which the second opening
    // reads back.
    WhenShown(
        form.GString.Get(), [&] { form.GString->Edit1->setText("<b>"); }, false);
    Trigger(form, "StringIn");
    QCOMPARE(form.Memo1->Text(), "text"s);
    QString seen;
    WhenShown(
        form.GString.Get(), [&] { seen = form.GString->Edit1->text(); }, false);
    Trigger(form, "StringIn");
    QCOMPARE(seen, "<b>");
    QCOMPARE(form.GString->windowTitle(), "Заключить сроку в...");
    QVERIFY(form.GString->windowFlags() & Qt::WindowStaysOnTopHint);
}

// The enclose dialog's designed 225 pixels showed its caption as "Заключ…року в...".
void FxTest::smallDialogsShowTheirWholeCaption() {
    AppFixture app;
    TForm1& form = app.Start();
    for (QDialog* dialog :
         {static_cast<QDialog*>(form.GString.Get()), static_cast<QDialog*>(form.OTS.Get())}) {
        // Title bars often draw their caption in bold, which runs wider than the dialog's own
        // font, so the bold width is measured.
        QFont title_font = dialog->font();
        title_font.setBold(true);
        const int caption = QFontMetrics(title_font).horizontalAdvance(dialog->windowTitle());
        // Beside the caption, a title bar holds the window's icon and three buttons.
        const int buttons =
            4 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
        QVERIFY2(dialog->width() >= caption + buttons, qPrintable(dialog->windowTitle()));
        // Equal limits fix the size. The user cannot widen the dialog, so the designed width has
        // to hold the caption by itself.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }
}

void FxTest::indentSetsTheTextEdges() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Taken after the window is exposed, when the layout has its real size, to serve as the
    // reference for the right and bottom edges.
    const QRect before = form.Memo1->FormattingRect();
    WhenShown(
        form.OTS.Get(),
        [&] {
            form.OTS->SP1->SetText("20");
            form.OTS->SP2->SetText("10");
        },
        true);
    Trigger(form, "Otstup");
    // Lets pending layout events run before the rectangle is measured.
    QApplication::processEvents();
    const QRect after = form.Memo1->FormattingRect();
    QCOMPARE(after.left(), 20);
    QCOMPARE(after.top(), 10);
    // The indent moves only the left and top edges; the text area shrinks and is not shifted as a
    // whole.
    QCOMPARE(after.right(), before.right());
    QCOMPARE(after.bottom(), before.bottom());
    // The caret of the first character stands at the text's left edge (give or take its width).
    const int caret_x = form.Memo1->CaretRect(0).center().x() +
                        form.Memo1->viewport()->geometry().left() -
                        form.Memo1->contentsRect().left();
    QVERIFY2(std::abs(caret_x - 20) <= 1, qPrintable(QString::number(caret_x)));

    // Empty fields count as zero, which brings the text back to the corner.
    WhenShown(
        form.OTS.Get(),
        [&] {
            form.OTS->SP1->SetText("");
            form.OTS->SP2->SetText("");
        },
        true);
    Trigger(form, "Otstup");
    QApplication::processEvents();
    QCOMPARE(form.Memo1->FormattingRect().topLeft(), QPoint(0, 0));
}

void FxTest::indentTakesNegativeEdgesAndPaintsItsMarginsInTheEditorColor() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The inner lambda refers to `left` and `top` of this call. That holds because Trigger returns
    // only after the dialog has closed.
    const auto indent = [&](const char* left, const char* top) {
        WhenShown(
            form.OTS.Get(),
            [&] {
                form.OTS->SP1->SetText(left);
                form.OTS->SP2->SetText(top);
            },
            true);
        Trigger(form, "Otstup");
        QApplication::processEvents();
    };
    // A negative indent is not clamped to zero: the text's left edge lies 50 pixels outside.
    indent("-50", "10");
    QCOMPARE(form.Memo1->FormattingRect().left(), -50);
    QCOMPARE(form.Memo1->FormattingRect().top(), 10);

    const QColor background(200, 230, 180);
    // A color unlike the usual white, so that a margin painted in a default color would fail the
    // comparison.
    form.Memo1->SetColor(background);
    indent("20", "10");
    const QImage shot = form.Memo1->viewport()->grab().toImage();
    // The first two points have an x below the left indent of 20, and the third has a y below the
    // top indent of 10.
    for (const QPoint point : {QPoint(2, 30), QPoint(18, 30), QPoint(40, 3)}) {
        QCOMPARE(shot.pixelColor(point), background);
    }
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
    // Emptied first, because the field accepts three characters and the typed digits would find no
    // room after "-50".
    field->SetText("");
    QTest::keyClicks(field, "12345");
    QCOMPARE(field->Text(), "123");
    // A lone minus is what the field holds while a negative number is being typed; it must read as
    // zero.
    field->SetText("-");
    QCOMPARE(field->Value(), 0);
}

void FxTest::keyboardLayoutsLeaveTheDocument() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("keep");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(2);
    // Setting the text may itself mark the document as modified, so the flag is cleared before the
    // commands under test.
    form.Document().SetModified(false);
    Trigger(form, "RUSs");
    Trigger(form, "ENGg");
    QCOMPARE(form.Memo1->Text(), "keep"s);
    QCOMPARE(form.Memo1->SelText(), "ee"s);
    QVERIFY(!form.Document().Modified());
    QVERIFY(app.dialogs.asked.isEmpty());
}

// Start and length give the selection, and a length of 0 means none. Commands that work on a
// selection then take the whole text, while others ignore a selection even when there is one. Rows
// of the second kind select one character and expect a change beyond it.
void FxTest::commandsTakeTheSelectionOrTheWholeText_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("result");
    // "\xC0\xE1" is "Аб" in Windows-1251.
    QTest::newRow("KOI8-R on the selection")
        << "WindowsTOKOI" << QByteArray("x \xC0\xE1 y") << 2 << 2 << QByteArray("x \xE1\xC2 y");
    QTest::newRow("KOI8-R back on the whole text")
        << "KOITOWINDOWS" << QByteArray("\xE1\xC2") << 0 << 0 << QByteArray("\xC0\xE1");
    // Only the second of two equal letters is selected, so the untouched first one shows that the
    // conversion stays inside the selection.
    QTest::newRow("ISO-8859-5 on the selection")
        << "WINISO" << QByteArray("\xC0\xC0") << 1 << 1 << QByteArray("\xC0\xB0");
    // \xA8 is "Ё", which Windows-1251 keeps outside the run of the other capitals, so shifting
    // that run alone would miss it.
    QTest::newRow("lower case on the selection")
        << "InUp" << QByteArray("AB\xA8") << 1 << 2 << QByteArray("Ab\xB8");
    QTest::newRow("upper case on the whole text") << "InDown" << QByteArray("\xB8\xEB\xEA\xE0 tree")
                                                  << 0 << 0 << QByteArray("\xA8\xCB\xCA\xC0 TREE");
    // The selection is "a b" with two blanks after it. It becomes "ab", and the blank in the
    // unselected "c d" stays.
    QTest::newRow("blanks from the selection")
        << "DELETECPACEBARS" << QByteArray("a b  c d") << 0 << 5 << QByteArray("abc d");
    // Three bytes make exactly four characters, so no padding appears, and the brackets outside
    // the selection remain.
    QTest::newRow("MIME of the selection")
        << "CodeMIME" << QByteArray("[Man]") << 1 << 3 << QByteArray("[TWFu]");
    QTest::newRow("Base64 takes the whole text despite a selection")
        << "Code64" << QByteArray("Man") << 0 << 1 << QByteArray("TWFu");
    QTest::newRow("hex takes the whole text")
        << "TextInHEX" << QByteArray("\r\n") << 0 << 1 << QByteArray("0D0A");
    // The two directions differ: this one converts both letters despite the selection, the next
    // row only the selected one.
    QTest::newRow("Win to DOS takes the whole text")
        << "WinDos" << QByteArray("\xC0 \xC0") << 0 << 1 << QByteArray("\x80 \x80");
    QTest::newRow("DOS to Win on the selection")
        << "DosWin" << QByteArray("\x80 \x80") << 0 << 1 << QByteArray("\xC0 \x80");
    // The mask is 0x86: 0x61 becomes 0xE7 and 0x62 becomes 0xE4. The blank would become 0xA6 but
    // is left as it is.
    QTest::newRow("XOR always the whole text")
        << "XORF" << QByteArray("a b") << 0 << 1 << QByteArray("\xE7 \xE4");
}

void FxTest::commandsTakeTheSelectionOrTheWholeText() {
    QFETCH(QString, action);
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QByteArray, result);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText(text.toStdString());
    form.Memo1->SetSelStart(start);
    form.Memo1->SetSelLength(length);
    form.ActionManager1->Action(action.toStdString())->trigger();
    QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), result);
    // A successful conversion shows no message box.
    QVERIFY(app.dialogs.asked.isEmpty());
}

void FxTest::equalResultLeavesTheEditorUntouched() {
    AppFixture app;
    TForm1& form = app.Start();
    // ASCII without blanks: there is nothing to remove, and KOI8-R has the same bytes for it, so
    // both commands produce the text they started from.
    form.Memo1->SetText("noblanks");
    form.Document().SetModified(false);
    int changes = 0;
    const auto handler = form.Memo1->OnChange;
    // The wrapper counts and then calls the form's own handler, so the form goes on reacting to
    // changes as usual.
    form.Memo1->OnChange = [&] {
        ++changes;
        handler();
    };
    Trigger(form, "DELETECPACEBARS");
    Trigger(form, "WindowsTOKOI");
    QCOMPARE(changes, 0);
    QVERIFY(!form.Document().Modified());
}

void FxTest::zeroByteInAResultEndsTheText() {
    AppFixture app;
    TForm1& form = app.Start();
    // "a", a zero byte and "b" in Base64.
    form.Memo1->SetText("YQBi");
    // Decoding gives three bytes, but the memo's text stops before the zero, so the "b" behind it
    // is dropped as well.
    Trigger(form, "Decode64");
    QCOMPARE(form.Memo1->Text(), "a"s);
}

void FxTest::dosCommandsSwitchTheFont() {
    AppFixture app;
    TForm1& form = app.Start();
    // ASCII has the same bytes in both code pages, so the font is the only visible effect of
    // either command.
    form.Memo1->SetText("text");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(1);
    Trigger(form, "WinDos");
    QCOMPARE(form.Memo1->font().family(), "Terminal");
    QCOMPARE(form.Memo1->font().pointSize(), 12);
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(1);
    Trigger(form, "DosWin");
    QCOMPARE(form.Memo1->font().family(), "MS Sans Serif");
}

void FxTest::failedMimeDecodeEndsInTheErrorBoxAndKeepsTheText() {
    AppFixture app;
    TForm1& form = app.Start();
    // Three characters are not a full Base64 group of four, so the decoding fails. With the fourth
    // added below, the same command succeeds.
    form.Memo1->SetText("TWF");
    form.Document().SetModified(false);
    Trigger(form, "DecodeMime");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(form.Memo1->Text(), "TWF"s);
    QVERIFY(!form.Document().Modified());
    form.Memo1->SetText("TWFu");
    Trigger(form, "DecodeMime");
    QCOMPARE(form.Memo1->Text(), "Man"s);
}

void FxTest::cipherAsksForTheCodeUnseen() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("keep secret text");
    // Selects "secret", so the words on either side must come through unchanged.
    form.Memo1->SetSelStart(5);
    form.Memo1->SetSelLength(6);
    app.dialogs.inputs.push_back(QString("key"));
    Trigger(form, "EncodeZASH");
    QCOMPARE(app.dialogs.input_requests.size(), 1);
    QCOMPARE(app.dialogs.input_requests[0].caption, "Код");
    QCOMPARE(app.dialogs.input_requests[0].prompt, "Введите код для шифровки");
    QVERIFY(app.dialogs.input_requests[0].secret);
    const std::string encrypted = form.Memo1->Text();
    QVERIFY(encrypted.starts_with("keep ") && encrypted.ends_with(" text"));
    QVERIFY(encrypted != "keep secret text");

    // The same range still covers the encrypted word, because the cipher keeps the length of the
    // text.
    form.Memo1->SetSelStart(5);
    form.Memo1->SetSelLength(6);
    // An empty optional is a prompt closed without a code; the command must then change nothing.
    app.dialogs.inputs.push_back(std::nullopt);
    Trigger(form, "DECODERASH");
    QCOMPARE(form.Memo1->Text(), encrypted);

    form.Memo1->SetSelStart(5);
    form.Memo1->SetSelLength(6);
    app.dialogs.inputs.push_back(QString("key"));
    Trigger(form, "DECODERASH");
    QCOMPARE(app.dialogs.input_requests.last().prompt, "Введите код для дешифровки");
    QCOMPARE(form.Memo1->Text(), "keep secret text"s);
}

// An empty code marks a row for XORF, which asks for none; the other rows go through the cipher
// commands with their code.
void FxTest::cipherAndXorKeepEveryCharacter_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("code");
    // Each of these lost characters to a pass or a mask that made a zero, a line break or a blank.
    QTest::newRow("Big lost to the passes of secret")
        << QByteArray("Hello, Big World!") << "secret";
    QTest::newRow("a pass of k made a zero") << QByteArray("Hi <b>bold</b> tail") << "k";
    // With the mask 0x86 these bytes would become 0x00, 0x0A, 0x0D and 0x20 in turn: the end of
    // the text, two line break characters and a blank.
    QTest::newRow("XOR made a zero, LF, CR and a blank of \x86 \x8C \x8B \xA6")
        << QByteArray("a\x86 b\x8C\x8B\xA6") << "";
}

void FxTest::cipherAndXorKeepEveryCharacter() {
    QFETCH(QByteArray, text);
    QFETCH(QString, code);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText(text.toStdString());
    if (code.isEmpty()) {
        Trigger(form, "XORF");
    } else {
        app.dialogs.inputs.push_back(code);
        Trigger(form, "EncodeZASH");
    }
    const std::string scrambled = form.Memo1->Text();
    // A zero byte would end the memo's text early, so equal length shows that none was made.
    QCOMPARE(scrambled.size(), static_cast<std::size_t>(text.size()));
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const char was = text[static_cast<qsizetype>(i)];
        // Holds in both directions: a blank must stay blank-like, and no other character may turn
        // into a blank or a line break. The rows contain no line breaks, so comparing with ' ' is
        // enough.
        QCOMPARE(scrambled[i] == ' ' || scrambled[i] == '\r' || scrambled[i] == '\n', was == ' ');
    }
    // Applying the same mask twice restores the text, so XORF undoes itself, while the cipher
    // needs its decoding command and the same code again.
    if (code.isEmpty()) {
        Trigger(form, "XORF");
    } else {
        app.dialogs.inputs.push_back(code);
        Trigger(form, "DECODERASH");
    }
    QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), text);
}

void FxTest::textNotInTheFormatSaysSoAndKeepsTheDocument_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // UUE has no characters above the backquote (96), and "h" is 104, so the very first line is
    // already wrong.
    QTest::newRow("plain text as UUE") << "DecodeUUE" << QByteArray("hello")
                                       << "Текст не в формате UUE: первая ошибка в строке 1. "
                                          "Документ не изменён.";
    QTest::newRow("plain text as XXE") << "DecodeXXE" << QByteArray("hello")
                                       << "Текст не в формате XXE: первая ошибка в строке 1. "
                                          "Документ не изменён.";
    QTest::newRow("a UUE line cut short") << "DecodeUUE" << QByteArray("#86\r\nnext")
                                          << "Текст не в формате UUE: первая ошибка в строке 1. "
                                             "Документ не изменён.";
}

void FxTest::textNotInTheFormatSaysSoAndKeepsTheDocument() {
    QFETCH(QString, action);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText(text.toStdString());
    form.Document().SetModified(false);
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole call.
    Trigger(form, action.toUtf8().constData());
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].caption, "Orvanel");
    QCOMPARE(app.dialogs.asked[0].text, message);
    QCOMPARE(app.dialogs.asked[0].icon, MessageIcon::Warning);
    // A failed decode must not leave a partly decoded text behind, nor mark the document as
    // modified.
    QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), text);
    QVERIFY(!form.Document().Modified());
}

// Defines main for this test, so it has to be built as a program of its own. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FxTest)
#include "fx_test.moc"
