/*
 * Drives the main form through its action ids and checks what the view, print, about and program
 * commands leave in the editor, in files and in printed PDFs. In most tests AppFixture answers for
 * the dialogs, the timers and the started programs: the answers are queued before Trigger, and
 * what was asked or started is read back after it. Tests with real Qt dialogs set a timer before
 * the command, because the command does not return until its dialog closes. Printed pages are read
 * back with the poppler tools, as plain text or as words with their boxes.
 */
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "app_fixture.h"
#include "commands/about_box.h"
#include "commands/gstring_dialog.h"
#include "commands/view_commands.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"

using namespace std::string_literals;

namespace {

bool Checked(TForm1& form, const char* id) {
    return form.ActionManager1->Action(id)->isChecked();
}

void Select(TForm1& form, int start, int length) {
    form.Memo1->SetSelStart(start);
    form.Memo1->SetSelLength(length);
}

// Lines "Строка 1" to "Строка N" in the editor's code page, CR LF between them.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            text += "\r\n";
        }
        // The escapes spell the word in one byte per letter, so the editor's text holds single
        // bytes while the expected strings elsewhere are Unicode.
        text += "\xD1\xF2\xF0\xEE\xEA\xE0 " + std::to_string(i);
    }
    return text;
}

// What a poppler tool writes, as UTF-8.
QString Poppler(const QString& tool, const QStringList& arguments) {
    // No error is reported: a tool that cannot be started gives an empty text, so a caller that
    // needs it looks for it first and skips the test.
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The name the operating system gives itself in os-release.
QString OsReleaseName() {
    // The first file that holds the entry wins. A file that cannot be opened, or that lacks the
    // entry, sends the loop on to the next, and an empty result means that neither had it.
    for (const QString& path : {QString("/etc/os-release"), QString("/usr/lib/os-release")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("PRETTY_NAME=")) {
                // The key with its equals sign is 12 characters long. PRETTY_NAME="Some Linux 1"
                // gives "Some Linux 1" in quotes here, and the next step takes the quotes off; a
                // value without quotes stays as it is.
                QString value = QString::fromUtf8(line.mid(12)).trimmed();
                if (value.startsWith('"') && value.endsWith('"')) {
                    value = value.mid(1, value.size() - 2);
                }
                return value;
            }
        }
    }
    return {};
}

// A print dialog answered with the PDF file `path`.
std::function<bool(QPrinter&)> PrintTo(const QString& path) {
    // The path is captured by value, because the function waits in the fixture's queue and runs
    // only when the command asks for a printer. Returning true means the dialog was accepted.
    return [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

const QString kPrintError = "Нельзя напечатать текст: возможно, принтер не установлен";

// Distances run from the page's left and top edges, so a larger top is further down the page.
struct PdfWord {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
};

// The words of a PDF file with their boxes in points, and the width of its first page.
QList<PdfWord> PdfWords(const QString& pdf, double& page_width) {
    const QString xml = Poppler("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    page_width = page.match(xml).captured(1).toDouble();
    // Four groups are captured: xMin, yMin, xMax and the text; yMax is matched but not kept. A
    // word B with xMin 36, yMin 2 and xMax 43 thus becomes text B, left 36, right 43, top 2, which
    // is why the groups are appended in the order 4, 1, 3, 2.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"(-?[0-9.]+)\" yMax=\"-?[0-9.]+\">"
        "([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(),
                      m.captured(2).toDouble()});
    }
    return words;
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared; a slot whose name ends
// in _data fills the table for its namesake, which then runs once for each row.
class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void autoScrollMovesTheViewOnly();
    void signsReplaceTheSelection_data();
    void signsReplaceTheSelection();
    void openInWritesTheTemporaryFile_data();
    void openInWritesTheTemporaryFile();
    void outsidePrograms_data();
    void outsidePrograms();
    void repeatEncloseUsesTheDialogsFields();
    void stylesAndMenuShadows_data();
    void stylesAndMenuShadows();
    void aboutBoxLines();
    void aboutBoxWithoutAUserName_data();
    void aboutBoxWithoutAUserName();
    void realAboutBoxShowsItsLineBreaks();
    void printsEveryLineInOrderOverPages();
    void printFailureShowsTheBox_data();
    void printFailureShowsTheBox();
    void printCancelledFromItsProgress();
    void printedTabsStandHalfAnInchApart();
    void printedLinesKeepTheirShapeInEveryAlignment();
    void previewShowsThePagesPrintPrints();
    void realPrintAndProgramDialogs();
};

// The fixture's timers move only by Advance, so the intervals are exact and nothing waits in real
// time.
void ViewTest::autoScrollMovesTheViewOnly() {
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->SetText(NumberedLines(200));
    form.Document().SetModified(false);
    const int top = form.Memo1->FirstVisibleLine();
    Select(form, 12, 3);
    app.timers.Advance(10000);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top);
    // The action is a switch: the first call turns scrolling on and the second turns it off, so
    // the ten seconds that follow must move nothing.
    Trigger(form, "HUU");
    Trigger(form, "HUU");
    app.timers.Advance(10000);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top);

    // One line every 2.7 s while it runs.
    Trigger(form, "HUU");
    // The interval is pinned from both sides: nothing has moved after 2699 ms, and the next
    // millisecond brings the first line. Two more intervals add two lines, which makes three.
    app.timers.Advance(2699);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top);
    app.timers.Advance(1);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top + 1);
    app.timers.Advance(2 * 2700);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top + 3);
    // Scrolling must not go through the caret: the selection set at the start is still there, and
    // the document does not count as changed.
    QCOMPARE(form.Memo1->SelStart(), 12);
    QCOMPARE(form.Memo1->SelLength(), 3);
    QVERIFY(!form.Document().Modified());
    // Ctrl+T is the hidden item's key for the same switch.
    QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
    // Scrolling was on, so the key turned it off; ten seconds would otherwise have brought three
    // more ticks.
    app.timers.Advance(10000);
    QCOMPARE(form.Memo1->FirstVisibleLine(), top + 3);

    // At the end of the text a tick changes nothing.
    form.Memo1->LineScroll(100000);
    // 100000 is far more than the 200 lines, so the view stops at its last possible position,
    // whatever that is for this window height. The tick is then called directly, because the timer
    // is off by now.
    const int last = form.Memo1->FirstVisibleLine();
    form.View().Timer1Timer();
    QCOMPARE(form.Memo1->FirstVisibleLine(), last);
    QCOMPARE(form.Memo1->SelStart(), 12);
}

void ViewTest::signsReplaceTheSelection_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QByteArray>("text");
    // The literals are split on purpose: a hex escape takes in every hex digit that follows, so A9
    // followed directly by "ef" would be read as one number.
    QTest::newRow("© over three selected characters") << "Simvol" << 3
                                                      << QByteArray(
                                                             "a\xA9"
                                                             "ef");
    QTest::newRow("® at the caret") << "Simas" << 0
                                    << QByteArray(
                                           "a\xAE"
                                           "bcdef");
    QTest::newRow("™ at the caret") << "Simoz" << 0
                                    << QByteArray(
                                           "a\x99"
                                           "bcdef");
}

void ViewTest::signsReplaceTheSelection() {
    QFETCH(QString, action);
    QFETCH(int, selected);
    QFETCH(QByteArray, text);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("abcdef");
    // Starting at 1 with length 3 covers "bcd", so "abcdef" becomes "a", the sign and "ef". With
    // length 0 the sign goes in after the "a" and nothing is lost.
    Select(form, 1, selected);
    Trigger(form, action.toLatin1().constData());
    QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), text);
    // The caret ends behind the sign in every row: start 1 plus one character.
    QCOMPARE(form.Memo1->SelStart(), 2);
    QVERIFY(form.Document().Modified());
}

void ViewTest::openInWritesTheTemporaryFile_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("temporary");
    const QByteArray untouched = "left from before";
    // The selection starts at 5, after "one" and its CR LF, and its 10 characters are "two", CR LF
    // and "three". The file gets a CR LF after the last line too, though the editor's text has
    // none there.
    QTest::newRow("selection, cancelled: written anyway")
        << 10 << "" << QByteArray("two\r\nthree\r\n");
    QTest::newRow("selection, program chosen")
        << 10 << "/usr/bin/viewer" << QByteArray("two\r\nthree\r\n");
    // Without a selection the file is written only once a program is chosen, so after a cancel the
    // old content must still be there.
    QTest::newRow("no selection, cancelled: file unchanged") << 0 << "" << untouched;
    QTest::newRow("no selection, program chosen: every line")
        << 0 << "/usr/bin/viewer" << QByteArray("one\r\ntwo\r\nthree\r\n");
}

void ViewTest::openInWritesTheTemporaryFile() {
    QFETCH(int, selected);
    QFETCH(QString, program);
    QFETCH(QByteArray, temporary);
    AppFixture app;
    TForm1& form = app.Start();
    app.Write("TEMP", "left from before");
    form.Memo1->SetText("one\r\ntwo\r\nthree");
    Select(form, 5, selected);
    // An empty name stands for the cancelled dialog.
    app.dialogs.programs.push_back(program);
    Trigger(form, "OpenIn");
    QCOMPARE(QByteArray::fromStdString(app.Read("TEMP")), temporary);
    QCOMPARE(app.dialogs.program_dialogs.size(), 1);
    QCOMPARE(app.dialogs.program_dialogs[0].title, "Выбор программы для открытия...");
    QCOMPARE(app.dialogs.program_dialogs[0].directory, "/usr/bin");
    QVERIFY(app.dialogs.asked.isEmpty());
    if (program.isEmpty()) {
        QVERIFY(app.programs.started.isEmpty());
    } else {
        QCOMPARE(app.programs.started.size(), 1);
        QCOMPARE(app.programs.started[0].program, program);
        // The program gets one argument, the absolute path, so it does not depend on the working
        // directory of the program that is started.
        QCOMPARE(app.programs.started[0].arguments,
                 QStringList{QFileInfo(app.Path("TEMP")).absoluteFilePath()});
    }
    QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), "one\r\ntwo\r\nthree");
}

void ViewTest::outsidePrograms_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started");
    // An empty name in the last column means that nothing may be started.
    const QString none;
    // The installed list names the two in the opposite order to the one expected, so the result
    // shows the program's own preference and not the order in which they were found.
    QTest::newRow("character map: the first of the list")
        << "Charac" << QStringList{"kcharselect", "gucharmap"} << "/usr/bin/gucharmap";
    QTest::newRow("character map: the second when the first is missing")
        << "Charac" << QStringList{"kcharselect"} << "/usr/bin/kcharselect";
    QTest::newRow("character map missing: nothing") << "Charac" << QStringList{} << none;
    QTest::newRow("clipboard viewer")
        << "Buffer" << QStringList{"xclipboard"} << "/usr/bin/xclipboard";
    QTest::newRow("clipboard viewer missing: nothing") << "Buffer" << QStringList{} << none;
    // The running executable is this test, so its own path is what the command must start.
    QTest::newRow("new window: this program again")
        << "NewWindow" << QStringList{} << QCoreApplication::applicationFilePath();
}

void ViewTest::outsidePrograms() {
    QFETCH(QString, action);
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    AppFixture app;
    app.programs.installed = installed;
    TForm1& form = app.Start();
    Trigger(form, action.toLatin1().constData());
    // A missing program is passed over in silence: no message box in any row.
    QVERIFY(app.dialogs.asked.isEmpty());
    if (started.isEmpty()) {
        QVERIFY(app.programs.started.isEmpty());
        return;
    }
    QCOMPARE(app.programs.started.size(), 1);
    QCOMPARE(app.programs.started[0].program, started);
    QCOMPARE(app.programs.started[0].arguments, QStringList{});
}

void ViewTest::repeatEncloseUsesTheDialogsFields() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->SetText("hello world");
    form.Document().SetModified(false);
    // Characters 6 to 10 are "world", the end of the text.
    Select(form, 6, 5);
    // Before the dialog was ever used its fields are empty: the selection is put back as it was.
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(form.Memo1->Text(), "hello world"s);
    // The selected word was replaced by an equal one, so the caret stands behind it, at 6 + 5 =
    // 11. The text is the same, yet the document counts as modified.
    QCOMPARE(form.Memo1->SelStart(), 11);
    QCOMPARE(form.Memo1->SelLength(), 0);
    QVERIFY(form.Document().Modified());
    // The key repeats the enclosing from the dialog's fields without opening the dialog.
    QVERIFY(!form.GString->isVisible());

    form.GString->Edit1->setText("<b>");
    form.GString->Edit2->setText("«»");
    Select(form, 0, 5);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    // The quotation marks are typed as Unicode and reach the editor as the single bytes AB and BB.
    QCOMPARE(form.Memo1->Text(), "<b>hello\xAB\xBB world"s);
    // With nothing selected the two texts meet at the caret, with no blank between them.
    Select(form, 0, 0);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    // The five characters "<b>«»" go in at position 0, in front of the "<b>" from the step before.
    QCOMPARE(form.Memo1->Text(), "<b>\xAB\xBB<b>hello\xAB\xBB world"s);
}

// Each row lists the commands to run in turn and the state after the last of them. The column
// shadow_checked is the radio item and shadows is what the menus really do; the two can differ.
void ViewTest::stylesAndMenuShadows_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("xp_checked");
    QTest::addColumn<bool>("shadow_checked");
    QTest::addColumn<bool>("shadows");
    QTest::newRow("start-up") << QStringList{} << "fusion" << true << false << false;
    QTest::newRow("Стандартный стиль")
        << QStringList{"STYLESTR"} << "windows" << false << false << false;
    QTest::newRow("Стандартный стиль, then Использовать тень")
        << QStringList{"STYLESTR", "MMAnimatetrue"} << "windows" << false << true << true;
    // Here they do: StyleXP turns the shadows on but leaves the radio item for no shadow checked.
    QTest::newRow("Стиль XP turns shadows on, the radio group stays")
        << QStringList{"STYLESTR", "StyleXP"} << "fusion" << true << false << true;
    // MMAnim turns the shadows off again and leaves the style alone, so the two groups of commands
    // do not undo each other's setting.
    QTest::newRow("Не использовать тень after Стиль XP")
        << QStringList{"StyleXP", "MMAnimatetrue", "MMAnim"} << "fusion" << true << false << false;
}

void ViewTest::stylesAndMenuShadows() {
    QFETCH(QStringList, commands);
    QFETCH(QString, style);
    QFETCH(bool, xp_checked);
    QFETCH(bool, shadow_checked);
    QFETCH(bool, shadows);
    AppFixture app;
    TForm1& form = app.Start();
    for (const QString& id : commands) {
        Trigger(form, id.toLatin1().constData());
    }
    QCOMPARE(form.ActionMainMenuBar1->style()->name(), style);
    QCOMPARE(form.ActionToolBar1->style()->name(), style);
    const QColor bar_color = form.ActionMainMenuBar1->palette().color(QPalette::Window);
    // Both sides are conditions: the bar must have exactly this colour under fusion, and must not
    // have it under any other style.
    QCOMPARE(bar_color == QColor(247, 246, 238), style == "fusion");
    QCOMPARE(Checked(form, "StyleXP"), xp_checked);
    // The two items of each pair exclude each other, so one must be checked whenever the other is
    // not.
    QCOMPARE(Checked(form, "STYLESTR"), !xp_checked);
    QCOMPARE(Checked(form, "MMAnimatetrue"), shadow_checked);
    QCOMPARE(Checked(form, "MMAnim"), !shadow_checked);
    QCOMPARE(form.View().MenuShadows(), shadows);
    const QList<QMenu*> menus = form.ActionMainMenuBar1->findChildren<QMenu*>();
    QVERIFY(!menus.isEmpty());
    for (QMenu* menu : menus) {
        // The window flag is a negative: set means no shadow, hence the inversion.
        QCOMPARE(!menu->windowFlags().testFlag(Qt::NoDropShadowWindowHint), shadows);
        // The menus' own style is compared only after a command; the start-up row checks just the
        // two bars.
        if (!commands.isEmpty()) {
            QCOMPARE(menu->style()->name(), style);
        }
    }
    // Animation without shadows must not occur; with shadows either state is accepted here.
    if (!shadows) {
        QVERIFY(!form.View().MenuAnimated());
    }
    // Qt keeps this effect for the whole application and not for a window, so it has to agree with
    // what the view reports.
    QCOMPARE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), form.View().MenuAnimated());
}

void ViewTest::aboutBoxLines() {
    AppFixture app;
    TForm1& form = app.Start();
    Trigger(form, "AboutPrgrm");
    QCOMPARE(app.dialogs.asked.size(), 1);
    const ScriptedDialogs::Asked& box = app.dialogs.asked[0];
    QCOMPARE(box.caption, "О программе");
    QCOMPARE(box.icon, MessageIcon::Information);
    QCOMPARE(box.buttons, MessageButtons::Ok);

    const QString os = OsReleaseName();
    // The caption, icon and buttons have been checked by now; only the lines of the text depend on
    // the system's name.
    if (os.isEmpty()) {
        QSKIP("this system has no os-release file to compare the platform line with");
    }
    QProcess id;
    // The expected name comes from the system's own tool, so the program's way of finding it is
    // checked against an independent source.
    id.start("id", {"-un"});
    QVERIFY(id.waitForFinished());
    const QString user = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    // Lines end in LF CR, but the last four thanked names are separated by CR LF.
    const QStringList lines = box.text.split("\n\r");
    // Splitting at LF CR leaves the names joined by CR LF in one piece. That makes eight pieces,
    // the fifth of them empty for the blank line and the eighth holding four names.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], "Orvanel v1.0 build 1.06.2");
    QCOMPARE(lines[1], "Автор - Команда разработчиков Orvanel");
    QCOMPARE(lines[2], "Платформа - " + os);
    QCOMPARE(lines[3], "Пользователь - " + user);
    QCOMPARE(lines[4], "");
    QCOMPARE(lines[5], "Особые благодарности:");
    QCOMPARE(lines[6], "Тестировщики Orvanel");
    QCOMPARE(lines[7].split("\r\n"),
             QStringList({"Переводчики Orvanel", "Авторы подключаемых модулей Orvanel",
                          "Авторы руководства Orvanel", "Первые пользователи Orvanel"}));
}

void ViewTest::aboutBoxWithoutAUserName_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("line");
    QTest::newRow("no such account") << 2 << "Пользователь - Error 2";
    QTest::newRow("out of memory") << 12 << "Пользователь - Error 12";
}

void ViewTest::aboutBoxWithoutAUserName() {
    QFETCH(int, error);
    QFETCH(QString, line);
    // The third argument is either an error number, as here, or the user's name, as further down;
    // the number appears in the line in place of the name.
    const QString text = AboutText({"Автор", "Первый"}, "Linux", error);
    QCOMPARE(text.split("\n\r")[3], line);
    QCOMPARE(text.split("\n\r").last(), "Первый");
    // A long account name is cut where the box's buffer ends.
    const QString long_name(300, 'u');
    // Of the 300 characters 258 are left. The label in front of them is not part of that count.
    QCOMPARE(AboutText({}, "Linux", long_name).split("\n\r")[3],
             "Пользователь - " + QString(258, 'u'));
}

void ViewTest::realAboutBoxShowsItsLineBreaks() {
    AppFixture app;
    TForm1& form = app.StartWithQtDialogs();
    form.show();
    QString shown;
    // Queued before Trigger, this runs inside the message box's own loop. The text is copied
    // before accept closes the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        shown = box->text();
        box->accept();
    });
    Trigger(form, "AboutPrgrm");
    // The two kinds of line break, LF CR and CR LF, must both have become a single LF, since a
    // stray CR could show up as an extra line or sign.
    QVERIFY(!shown.contains('\r'));
    const QStringList lines = shown.split('\n');
    // Seven pieces stand alone and the eighth holds four names, so 7 + 4 = 11 lines.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], "Orvanel v1.0 build 1.06.2");
    QCOMPARE(lines[4], "");
    QCOMPARE(lines[10], "Первые пользователи Orvanel");
}

void ViewTest::printsEveryLineInOrderOverPages() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    AppFixture app;
    TForm1& form = app.Start();
    // Family and size are fixed, because the number of lines on a page and the place where the
    // long line wraps depend on them.
    QFont font = form.Memo1->font();
    font.setFamily("DejaVu Sans");
    font.setPointSize(12);
    form.Memo1->setFont(font);
    // A long line of words wraps at the page's edge and keeps its words in order.
    std::string words;
    for (int i = 1; i <= 60; ++i) {
        words += " w" + std::to_string(i);
    }
    const std::string text = NumberedLines(150) + "\r\n" + words;
    form.Memo1->SetText(text);
    const QString pdf = app.Path("out.pdf");
    app.dialogs.printers.push_back(PrintTo(pdf));
    Trigger(form, "PrintText");
    QVERIFY(app.dialogs.asked.isEmpty());

    const QString extracted = Poppler("pdftotext", {pdf, "-"});
    // at moves behind each match and the search only goes forward, so a line out of order is not
    // found. Since at is never negative, the test found >= at also fails for the -1 of a missing
    // line.
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        // The line end belongs to the search, or "Строка 1" would already match inside "Строка
        // 10".
        const QString line = QString("Строка %1\n").arg(i);
        const qsizetype found = extracted.indexOf(line, at);
        QVERIFY2(found >= at, qPrintable(line));
        at = found + line.size();
    }
    for (int i = 1; i <= 60; ++i) {
        const QString word = QString("w%1").arg(i);
        // The word boundaries do the same for the words: w1 must not match in w10. A line end
        // cannot be asked for here, because the place of the wrap is not known.
        const qsizetype found = extracted.indexOf(QRegularExpression("\\b" + word + "\\b"), at);
        QVERIFY2(found >= at, qPrintable(word));
        at = found + word.size();
    }
    // From the first word to the end of the text; a line break left after trimming shows that the
    // line was wrapped.
    const QString long_line = extracted.mid(extracted.indexOf("w1 ")).trimmed();
    QVERIFY(long_line.count('\n') >= 1);
    // Several pages, each full before the next starts.
    QVERIFY(extracted.count('\f') >= 3);
    // pdftotext ends every page with a form feed, so the text before the first one is the first
    // page.
    const QString first_page = extracted.left(extracted.indexOf('\f'));
    QVERIFY(first_page.count("Строка") >= 40);

    const QString info = Poppler("pdfinfo", {pdf});
    QString title;
    for (const QString& line : info.split('\n')) {
        if (line.startsWith("Title:")) {
            title = line.mid(6).trimmed();
        }
    }
    // The job's title is the text's first 255 characters, its line breaks blanks.
    QString expected_title;
    // Each CR LF counts as one blank. The numbers 1 to 9 take 9 characters each and 10 to 26 take
    // 10 each, 251 together; number 27 goes past 255, and the cut leaves only its first four
    // letters.
    for (int i = 1; expected_title.size() < 255; ++i) {
        expected_title += QString("Строка %1 ").arg(i);
    }
    QCOMPARE(title, expected_title.left(255).trimmed());
}

void ViewTest::printFailureShowsTheBox_data() {
    QTest::addColumn<QString>("case_name");
    QTest::newRow("a printer that does not exist") << "printer";
    QTest::newRow("a file that cannot be written") << "file";
}

void ViewTest::printFailureShowsTheBox() {
    QFETCH(QString, case_name);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("text");
    form.Document().SetModified(false);
    if (case_name == "printer") {
        // The dialog is accepted and the failure comes only later, when printing is to start.
        app.dialogs.printers.push_back([](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName("Orvanel no such printer");
            return true;
        });
    } else {
        // The folder "missing" is never made, so the PDF cannot be opened for writing.
        app.dialogs.printers.push_back(PrintTo(app.Path("missing/out.pdf")));
    }
    Trigger(form, "PrintText");
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].text, kPrintError);
    QCOMPARE(app.dialogs.asked[0].caption, "Orvanel");
    QCOMPARE(app.dialogs.asked[0].icon, MessageIcon::Error);
    QCOMPARE(form.Memo1->Text(), "text"s);
    QVERIFY(!form.Document().Modified());

    // The dialog cancelled: nothing printed, nothing said.
    app.dialogs.printers.push_back([](QPrinter&) { return false; });
    Trigger(form, "PrintText");
    QCOMPARE(app.dialogs.asked.size(), 1);
}

// The progress box exists only while Trigger runs, so it is reached through a timer that fires
// when the printing lets events through. The 5000 lines give it enough pages to be cancelled
// among.
void ViewTest::printCancelledFromItsProgress() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    form.Memo1->SetText(NumberedLines(5000));
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        auto* progress = form.findChild<QProgressDialog*>();
        QVERIFY(progress != nullptr);
        progress->cancel();
        cancelled = true;
    });
    app.dialogs.printers.push_back(PrintTo(app.Path("out.pdf")));
    Trigger(form, "PrintText");
    // A failed QVERIFY inside the lambda leaves only the lambda. This flag shows that it ran to
    // its end.
    QVERIFY(cancelled);
    QVERIFY(app.dialogs.asked.isEmpty());
    // The box must be deleted, not just hidden, by the time the command returns.
    QVERIFY(form.findChild<QProgressDialog*>() == nullptr);
    // What was printed before the cancel would open as a complete document of fewer pages.
    QVERIFY(!QFile::exists(app.Path("out.pdf")));
}

// Tabs stop every half inch on paper, and a line of tabs breaks where its text would leave the
// page, so that nothing is cut off.
void ViewTest::printedTabsStandHalfAnInchApart() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    AppFixture app;
    TForm1& form = app.Start();
    QFont font = form.Memo1->font();
    font.setFamily("DejaVu Sans");
    font.setPointSize(10);
    form.Memo1->setFont(font);
    std::string columns;
    // Forty tabs of 36 points come to at least 1440 points, more than two pages of ordinary width,
    // so the line has to break.
    for (int i = 1; i <= 40; ++i) {
        columns += "\tc" + std::to_string(i);
    }
    form.Memo1->SetText("A\tB\tC\tD\r\n" + columns);
    const QString pdf = app.Path("tabs.pdf");
    app.dialogs.printers.push_back(PrintTo(pdf));
    Trigger(form, "PrintText");
    QVERIFY(app.dialogs.asked.isEmpty());

    double page_width = 0;
    QList<PdfWord> words = PdfWords(pdf, page_width);
    // In the order of reading: line by line, each from the left.
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        // Tops are compared rounded to whole points, so tiny differences within one line do not
        // upset the order from left to right.
        return std::round(a.top) != std::round(b.top) ? a.top < b.top : a.left < b.left;
    });
    // Also fails if the page element was not found, since the width is then 0; the size check
    // after it guards the fixed indexes below.
    QVERIFY(page_width > 500);
    QVERIFY(words.size() >= 4);
    const QStringList first{"A", "B", "C", "D"};
    // The expected left edges are 0, 36, 72 and 108 points, each met to within one point.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(words[i].text, first[i]);
        // Half an inch is 36 points; the line starts at the paper's edge.
        QVERIFY2(std::abs(words[i].left - 36.0 * i) < 1.0,
                 qPrintable(QString::number(words[i].left)));
    }
    QStringList printed;
    for (const PdfWord& word : words.mid(4)) {
        printed.append(word.text);
        // A word past the paper's right edge would be cut off in print though pdftotext still
        // reports it, so its box is checked as well as its text.
        QVERIFY2(word.right <= page_width, qPrintable(word.text));
    }
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        expected.append(QString("c%1").arg(i));
    }
    QCOMPARE(printed, expected);
    // words[4] is c1. The last word must stand lower, or the line was never broken.
    QVERIFY(words.last().top > words[4].top);
}

// The alignment moves each printed line as a whole: its words keep the distances the layout gave
// them, and the line starts at the paper's left edge, stands in its middle or ends at its right
// edge. A line with a character the font lacks is drawn by the text engine, aligned the same way.
void ViewTest::printedLinesKeepTheirShapeInEveryAlignment() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    AppFixture app;
    TForm1& form = app.Start();
    QFont font = form.Memo1->font();
    font.setFamily("DejaVu Sans");
    font.setPointSize(12);
    form.Memo1->setFont(font);
    // The second line's control character has no glyph in any font.
    form.Memo1->SetText(
        "\xD1\xEB\xEE\xE2\xEE \xE4\xE2\xE0 wide WWW\r\nab\x01"
        "cd ef");
    QList<double> offsets_on_the_left;
    // Left has to come first: it stores the distances the other two alignments are compared with.
    for (const auto alignment : {TRichEdit::TAlignment::Left, TRichEdit::TAlignment::Center,
                                 TRichEdit::TAlignment::Right}) {
        form.Memo1->SetAlignment(alignment);
        const QString pdf = app.Path(QString("aligned-%1.pdf").arg(static_cast<int>(alignment)));
        app.dialogs.printers.push_back(PrintTo(pdf));
        Trigger(form, "PrintText");
        QVERIFY(app.dialogs.asked.isEmpty());
        double page_width = 0;
        const QList<PdfWord> words = PdfWords(pdf, page_width);
        // Four words in the first line and three in the second, where the control character parts
        // "ab" from "cd".
        QCOMPARE(words.size(), 7);
        QCOMPARE(words[0].text, "Слово");
        QCOMPARE(words[3].text, "WWW");
        QCOMPARE(words[6].text, "ef");
        // The index pairs are the first and last word of each printed line: 0 to 3 and 4 to 6.
        for (const auto& [first, last] : {std::pair{0, 3}, std::pair{4, 6}}) {
            const double left = words[first].left;
            const double right = words[last].right;
            // On a page 595 points wide, a line of 95 points must start at 0, at (595 - 95) / 2 =
            // 250 or at 595 - 95 = 500.
            const double expected_left = alignment == TRichEdit::TAlignment::Left ? 0
                                         : alignment == TRichEdit::TAlignment::Center
                                             ? (page_width - (right - left)) / 2
                                             : page_width - (right - left);
            QVERIFY2(std::abs(left - expected_left) < 0.2,
                     qPrintable(QString("line of %1 starts at %2, not %3")
                                    .arg(words[first].text)
                                    .arg(left)
                                    .arg(expected_left)));
        }
        QList<double> offsets;
        // Only the first line is measured here, each word from the line's first word, so the place
        // of the line on the page drops out.
        for (int i = 1; i <= 3; ++i) {
            offsets.append(words[i].left - words[0].left);
        }
        if (alignment == TRichEdit::TAlignment::Left) {
            offsets_on_the_left = offsets;
        }
        for (int i = 0; i < 3; ++i) {
            // Much stricter than the 0.2 allowed for the line's place: the alignment may shift a
            // line but not stretch it.
            QVERIFY(std::abs(offsets[i] - offsets_on_the_left[i]) < 0.01);
        }
    }
}

// The preview lays the pages out as printing does.
void ViewTest::previewShowsThePagesPrintPrints() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    AppFixture app;
    TForm1& form = app.Start();
    // The last line adds a tab and a blank, so their widths are compared too.
    form.Memo1->SetText(NumberedLines(120) + "\r\na\tb c");
    app.dialogs.printers.push_back(PrintTo(app.Path("printed.pdf")));
    Trigger(form, "PrintText");
    // The fixture writes the preview's pages to this file, which makes them readable by the same
    // tool.
    app.dialogs.preview_pdf = app.Path("preview.pdf");
    Trigger(form, "PrintPreview");
    QCOMPARE(app.dialogs.print_previews, 1);
    QVERIFY(app.dialogs.asked.isEmpty());
    // With -layout the tool turns horizontal distance into blanks, so equal texts mean about the
    // same places on the page and not just the same words.
    const QString printed = Poppler("pdftotext", {"-layout", app.Path("printed.pdf"), "-"});
    // Guards the comparison below: two empty texts would be equal as well.
    QVERIFY(printed.contains("Строка 120"));
    QCOMPARE(Poppler("pdftotext", {"-layout", app.dialogs.preview_pdf, "-"}), printed);
}

// Each dialog blocks Trigger until it is closed, so the code that looks at it and rejects it is
// set up on a timer first. The values it collects are checked after Trigger returns.
void ViewTest::realPrintAndProgramDialogs() {
    AppFixture app;
    TForm1& form = app.StartWithQtDialogs();
    form.show();
    bool print_dialog = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        print_dialog = true;
        dialog->reject();
    });
    Trigger(form, "PrintText");
    QVERIFY(print_dialog);

    // The real print preview shows the document's pages.
    form.Memo1->SetText(NumberedLines(300));
    // The preview draws its pages before its own loop runs, with the events of the progress
    // box: it is looked for until it is the modal window.
    int pages = 0;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Null until the preview is the modal window; while the progress box is there the cast
        // fails and the next tick tries again.
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before anything else, so that no further tick comes while the dialog is closing.
        look.stop();
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
            pages = view->pageCount();
        }
        dialog->reject();
    });
    look.start();
    Trigger(form, "PrintPreview");
    // pages stays 0 if the preview widget was never found, so this fails in that case too.
    QVERIFY(pages >= 2);

    // The program dialog opens in the system's programs and lists only what may be executed.
    app.Write("tool", "#!/bin/sh\n");
    // The execute bit, not the name or the content, is what lets a file into the list; notes.txt
    // is written without it.
    QFile(app.Path("tool")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    app.Write("notes.txt", "text");
    QString directory;
    QString title;
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // Read before setDirectory below moves the dialog to the fixture's folder, because the
        // start folder is what the test compares.
        directory = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        dialog->setDirectory(app.dir.path());
        // The dialog shows its files through a filter model laid over the file system model, so
        // rows must be read from the filter to see what the user sees.
        QAbstractProxyModel* shown = dialog->proxyModel();
        QVERIFY(shown != nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(shown->sourceModel());
        QVERIFY(files != nullptr);
        const auto names = [&] {
            QStringList found;
            // The folder's index belongs to the source model and has to be mapped before the
            // filter's rows under it can be counted.
            const QModelIndex root = shown->mapFromSource(files->index(app.dir.path()));
            for (int row = 0; row < shown->rowCount(root); ++row) {
                found.append(shown->index(row, 0, root).data().toString());
            }
            return found;
        };
        // QFileSystemModel reads a folder in the background, so the list is polled until the tool
        // appears and only then copied.
        QTRY_VERIFY(names().contains("tool"));
        listed = names();
        dialog->reject();
    });
    Trigger(form, "OpenIn");
    QCOMPARE(title, "Выбор программы для открытия...");
    QCOMPARE(directory, "/usr/bin");
    QCOMPARE(listed, QStringList{"tool"});
    QVERIFY(app.programs.started.isEmpty());
    // Nothing was selected and the dialog was cancelled, so the temporary file was never written;
    // Read answers with this word for a file that is not there.
    QCOMPARE(app.Read("TEMP"), "<missing>"s);
}

// Supplies main with a QApplication. The moc output is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(ViewTest)
#include "view_test.moc"
