/*
 * Runs the main window through AppFixture and compares what comes out: widget state, the files in
 * the fixture's directory and the message boxes it recorded. Files that the start should see are
 * written before Start, and what the program saves at its end is read after Close. Commands are
 * given as a user gives them, by triggering actions or by sending keys to the editor. Every test
 * has a fixture of its own, so neither a form nor a recorded box passes from one test to the next.
 */
#include <sys/stat.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/ini_text.h"
#include "ui/status_bar.h"

using namespace std::string_literals;

namespace {

// Gives the key names sorted, so a comparison does not depend on the order in which they were
// written. Lines are split at CR LF and section headers are skipped; "WordWrap=1" yields
// "WordWrap".
QStringList Keys(const std::string& ini_text) {
    QStringList keys;
    for (const QString& line : QString::fromStdString(ini_text).split("\r\n", Qt::SkipEmptyParts)) {
        if (!line.startsWith('[')) {
            keys.append(line.section('=', 0, 0));
        }
    }
    keys.sort();
    return keys;
}

QString Value(const AppFixture& app, const char* key) {
    const auto value = ini::Find(app.Read("main.ini"), "Editor", key);
    return value ? QString::fromStdString(*value) : QStringLiteral("<none>");
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table whose rows the slot of the same name then runs through, one at a time.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithDefaultsWithoutSettings();
    void geometryIsBroughtOntoTheScreens();
    void closeWritesNineKeysAndAnEmptyRecentList();
    void settingsEdgeCasesStartAsRead_data();
    void settingsEdgeCasesStartAsRead();
    void writingKeepsTheFilesOtherLines();
    void unwritableSettingsEndInTheErrorBoxAndTheProgramStillEnds();
    void hostileFilesAreRefusedWithoutHanging_data();
    void hostileFilesAreRefusedWithoutHanging();
    void settingsReadAgainOnlyWhenTheFileChanged();
    void statusPanelsFollowTheBarWidth();
    void menusAndToolBarComeFromTheTable();
    void failedCommandEndsInTheFixedBox();
    void hiddenItemsRunTheirCommands();
};

void MainWindowTest::startsWithDefaultsWithoutSettings() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QCOMPARE(form.pos(), QPoint(200, 115));
    QCOMPARE(form.size(), QSize(805, 540));
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel");
    QVERIFY(!form.ActionToolBar1->isHidden());
    QVERIFY(!form.StatusBar1->isHidden());
    QVERIFY(form.Memo1->WordWrap());
    QVERIFY(form.ActionManager1->Action("WordWrap")->isChecked());
    QCOMPARE(form.Memo1->ScrollBars(), TRichEdit::TScrollStyle::Vertical);
    QCOMPARE(form.Memo1->Color(), QColor(255, 255, 255));
    QCOMPARE(form.Memo1->font().family(), "MS Sans Serif");
    QCOMPARE(form.Memo1->font().pointSize(), 12);
    QCOMPARE(form.Memo1->FontColor(), QColor(0, 0, 0));
    QVERIFY(!form.Memo1->font().bold() && !form.Memo1->font().italic());
    QVERIFY(!form.AlphaBlend());
    // The blend level has a default of 210, but while blending is off the window must stay fully
    // opaque.
    QCOMPARE(form.windowOpacity(), 1.0);
    QVERIFY(!form.HtmlHighlightOn());
    QVERIFY(!form.ActionManager1->Action("HTMLHight")->isChecked());
    QCOMPARE(form.StatusBar1->PanelText(0), "   Orvanel v1.0 (build 1.06.2)");
    QCOMPARE(form.StatusBar1->PanelText(1), "Новый документ");
    QCOMPARE(form.StatusBar1->PanelText(2), "Строка: 1, Столбец: 1");
    QVERIFY(app.dialogs.asked.isEmpty());
}

void MainWindowTest::closeWritesNineKeysAndAnEmptyRecentList() {
    AppFixture app;
    app.Start().show();
    QVERIFY(app.Close());
    // The exact list matters: closing saves these nine keys even when nothing was changed, and no
    // others, such as TextStyle or FontSize, which the program also reads.
    QCOMPARE(Keys(app.Read("main.ini")),
             QStringList({"AlphaBlend", "AlphaBlendValue", "Color", "EdHeight", "EdLEFT", "EdTOP",
                          "EdWidth", "FontName", "WordWrap"}));
    QCOMPARE(Value(app, "FontName"), "MS Sans Serif");
    // White as one decimal number: 255 * 65536 + 255 * 256 + 255 = 16777215.
    QCOMPARE(Value(app, "Color"), "16777215");
    QCOMPARE(Value(app, "WordWrap"), "1");
    QCOMPARE(Value(app, "AlphaBlend"), "0");
    QCOMPARE(Value(app, "EdLEFT"), "200");
    QCOMPARE(Value(app, "EdWidth"), "805");
    // The file must exist and be empty; the fixture reads an absent file as "<missing>", which
    // would fail here.
    QCOMPARE(app.Read("Links.txt"), ""s);
}

// Columns that a row's settings do not touch hold the defaults: wrapping on, regular style, level
// 210 and both bars shown. A row therefore also proves that one odd value leaves the other
// settings alone.
void MainWindowTest::settingsEdgeCasesStartAsRead_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("status_bar");
    QTest::addColumn<bool>("tool_bar");

    QTest::newRow("word wrap off") << QByteArray("[Editor]\r\nWordWrap=0\r\n") << false << false
                                   << false << 210 << true << true;
    QTest::newRow("style 256 is bold")
        << QByteArray("[editor]\nTextStyle=256\n") << true << true << false << 210 << true << true;
    QTest::newRow("style 1 is italic")
        << QByteArray("[Editor]\nTextStyle=1\n") << true << false << true << 210 << true << true;
    // The style is matched as a whole number, not bit by bit: 7 contains the bit of 1, yet the
    // text must not become italic.
    QTest::newRow("style 7 is regular")
        << QByteArray("[Editor]\nTextStyle=7\n") << true << false << false << 210 << true << true;
    // 300 - 256 = 44: a level too large for a byte is cut to its low 8 bits, not clamped to 255.
    QTest::newRow("level 300 keeps 8 bits") << QByteArray("[Editor]\nAlphaBlendValue=300\n") << true
                                            << false << false << 44 << true << true;
    QTest::newRow("hex level") << QByteArray("[Editor]\nAlphaBlendValue=0x10\n") << true << false
                               << false << 16 << true << true;
    // "yes" is no integer, so ShowStatus falls back to its default and the status bar stays, while
    // the 0 of ShowPanel hides the tool bar.
    QTest::newRow("boolean 2 is true, yes is the default")
        << QByteArray("[Editor]\nShowStatus=yes\nShowPanel=0\nAlphaBlend=2\n") << true << false
        << false << 210 << true << false;
}

void MainWindowTest::settingsEdgeCasesStartAsRead() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, wrap);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, level);
    QFETCH(bool, status_bar);
    QFETCH(bool, tool_bar);
    AppFixture app;
    app.Write("main.ini", ini.toStdString());
    TForm1& form = app.Start();
    QCOMPARE(form.Memo1->WordWrap(), wrap);
    QCOMPARE(form.ActionManager1->Action("WordWrap")->isChecked(), wrap);
    // Wrapped lines never run past the right edge, so the horizontal scroll bar is there only
    // without wrapping.
    QCOMPARE(form.Memo1->ScrollBars(),
             wrap ? TRichEdit::TScrollStyle::Vertical : TRichEdit::TScrollStyle::Both);
    QCOMPARE(form.Memo1->font().bold(), bold);
    QCOMPARE(form.Memo1->font().italic(), italic);
    QCOMPARE(form.AlphaBlendValue(), level);
    // The form is not shown in this test, so isVisible() would be false for both bars; isHidden()
    // tells whether a bar itself was hidden.
    QCOMPARE(!form.StatusBar1->isHidden(), status_bar);
    QCOMPARE(!form.ActionToolBar1->isHidden(), tool_bar);
}

void MainWindowTest::writingKeepsTheFilesOtherLines() {
    AppFixture app;
    // WordWrap under [Other] is a decoy that must survive the saving of the editor's own WordWrap.
    // The lower-case fontname must be found on reading and replaced in place on writing, not
    // joined by a second line.
    app.Write("main.ini",
              "; my notes\r\n[Other]\r\nWordWrap=keep\r\n\r\n[Editor]\r\nfontname=Arial\r\n"
              "Custom=1\r\n\r\n[Last]\r\nx=y\r\n");
    TForm1& form = app.Start();
    QCOMPARE(form.Memo1->font().family(), "Arial");
    QVERIFY(app.Close());
    const std::string text = app.Read("main.ini");
    // Only the beginning and the end are compared, because the keys that were not there before are
    // added between Custom=1 and the blank line ahead of [Last].
    QVERIFY(
        text.starts_with("; my notes\r\n[Other]\r\nWordWrap=keep\r\n\r\n[Editor]\r\n"
                         "FontName=Arial\r\nCustom=1\r\n"));
    QVERIFY(text.ends_with("\r\n\r\n[Last]\r\nx=y\r\n"));
    QCOMPARE(Value(app, "EdTOP"), "115");
    QCOMPARE(*ini::Find(text, "Other", "WordWrap"), "keep"s);
}

void MainWindowTest::unwritableSettingsEndInTheErrorBoxAndTheProgramStillEnds() {
    AppFixture app;
    app.Write("main.ini", "[Editor]\r\n");
    QVERIFY(QFile::setPermissions(app.Path("main.ini"), QFileDevice::ReadOwner));
    app.Start().show();
    QVERIFY(app.Close());
    // Two handlers write settings while the window closes, and each ends in its own box. Close
    // still returns true, so a failed save does not keep the program open.
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка", "Ошибка"}));
    QCOMPARE(app.dialogs.asked.front().text,
             "Внимание! Во время работы редактора произошла ошибка!\nФайл только для чтения");
    QCOMPARE(app.dialogs.asked.front().icon, MessageIcon::Error);
    // The destroy handler stopped at its first key: the recent list was not saved either.
    QCOMPARE(app.Read("Links.txt"), "<missing>"s);
}

void MainWindowTest::hostileFilesAreRefusedWithoutHanging_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    for (const char* name : {"main.ini", "Links.txt", "document"}) {
        for (const char* kind : {"pipe", "link to /dev/zero", "directory", "17 MiB file"}) {
            // A document has no size limit of its own.
            if (QString(name) != "document" || QString(kind) != "17 MiB file") {
                // Three names by four kinds, less the one pair left out, make 11 rows.
                QTest::addRow("%s is a %s", name, kind) << name << kind;
            }
        }
    }
}

// A pipe once blocked the start or the close for ever, /dev/zero read until memory ran out, and
// a huge settings file took a minute to start; each is now refused at once, said once at start,
// and left as it was at close.
void MainWindowTest::hostileFilesAreRefusedWithoutHanging() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    AppFixture app;
    const QString path = app.Path(name);
    if (kind == "pipe") {
        // Nobody writes to this pipe, so an ordinary blocking open for reading would wait for
        // ever.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == "link to /dev/zero") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "directory") {
        QVERIFY(QDir(app.dir.path()).mkdir(name));
    } else {
        // EdTOP=5 is a valid setting at the head of the file. Had the file been read in spite of
        // its size, the window would stand at 5 and not at the default 115 checked below.
        app.Write(name, "[Editor]\r\nEdTOP=5\r\n" + std::string(17 << 20, ' '));
    }
    // A document reaches the program as its command-line file; the settings and the recent list
    // are found by the program itself, so nothing is passed for them.
    TForm1& form = app.Start(name == "document" ? path : QString());
    form.show();
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(form.pos(), QPoint(200, 115));
    QCOMPARE(form.Memo1->Text(), ""s);
    // The box from the start is dropped here, so that the count at the end covers the closing
    // alone.
    app.dialogs.asked.clear();
    QVERIFY(app.Close());
    const QFileInfo after(path);
    if (kind == "pipe") {
        QCOMPARE(after.isFile() || after.isDir(), false);
    } else if (kind == "link to /dev/zero") {
        // The link itself must still be there: a save that replaced it with a regular file would
        // leave no target to report.
        QCOMPARE(after.symLinkTarget(), "/dev/zero");
    } else if (kind == "directory") {
        QVERIFY(after.isDir());
    } else {
        // The 17 MiB of spaces plus the 19 bytes of the two lines before them; any other size
        // means that closing wrote to the file.
        QCOMPARE(after.size(), (17 << 20) + 19);
    }
    // The settings, when they are the hostile file, fail at close in both handlers.
    QCOMPARE(app.dialogs.Captions().size(), name == "main.ini" ? 2 : 0);
}

void MainWindowTest::settingsReadAgainOnlyWhenTheFileChanged() {
    AppFixture app;
    app.Write("main.ini", "[Editor]\r\nFontSize=20\r\n");
    TForm1& form = app.Start();
    QCOMPARE(form.Settings->Read(setting::kFontSize), 20);
    // The new text is exactly as long as the old one, so a check of the file's size alone would
    // miss the change and still give 20.
    app.Write("main.ini", "[Editor]\r\nFontSize=30\r\n");
    QCOMPARE(form.Settings->Read(setting::kFontSize), 30);
    form.Settings->Write(setting::kWindowTop, 7);
    // Writing one key must not bring back the earlier 20 or lose the 30 that came from outside.
    QCOMPARE(form.Settings->Read(setting::kFontSize), 30);
    QCOMPARE(Value(app, "EdTOP"), "7");
}

void MainWindowTest::statusPanelsFollowTheBarWidth() {
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(800, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int bar = form.StatusBar1->width();
    QCOMPARE(form.StatusBar1->PanelWidth(0), 200);
    // The outer panels take 200 and 170 pixels and the path panel gets the rest: a bar of 800
    // leaves it 430.
    QCOMPARE(form.StatusBar1->PanelWidth(1), bar - 370);
    QCOMPARE(form.StatusBar1->PanelWidth(2), 170);
    // The read-out of a caret deep in a long file once lost its end; the path panel gives way.
    std::string lines;
    for (int i = 0; i < 1123544; ++i) {
        lines += "\r\n";
    }
    form.Memo1->SetWordWrap(false);
    form.Memo1->SetText(lines + std::string(1234566, 'x'));
    form.Memo1->SetSelStart(static_cast<int>(form.Memo1->Text().size()));
    // The read-out follows a key that goes down.
    QTest::keyClick(form.Memo1, Qt::Key_Shift);
    QLabel* readout = nullptr;
    // The label is found by the start of its text, since its geometry and font are needed below
    // and not just the panel's text.
    for (QLabel* label : form.StatusBar1->findChildren<QLabel*>()) {
        readout = label->text().startsWith("Строка:") ? label : readout;
    }
    QVERIFY(readout != nullptr);
    QCOMPARE(readout->text(), "Строка: 1123545, Столбец: 1234567");
    QVERIFY(readout->width() >= readout->sizeHint().width());
    QVERIFY(readout->width() >= readout->fontMetrics().horizontalAdvance(readout->text()));
    // QRect::right() is left + width - 1, so a label that reaches the bar's edge ends at width -
    // 1.
    QCOMPARE(readout->geometry().right(), form.StatusBar1->width() - 1);
    // The first panel keeps its 200 pixels; whatever the read-out needs beyond 170 is taken from
    // the path panel, and the two still fill the rest exactly.
    QCOMPARE(form.StatusBar1->PanelWidth(1) + readout->width(), bar - 200);
}

void MainWindowTest::menusAndToolBarComeFromTheTable() {
    AppFixture app;
    TForm1& form = app.Start();
    QStringList titles;
    for (QAction* menu : form.ActionMainMenuBar1->actions()) {
        titles.append(menu->text());
    }
    QCOMPARE(titles,
             QStringList({"Файл", "Правка", "Вид", "Поиск", "Формат", "&FX", "&HTML", "Справка"}));
    QStringList bar;
    for (QAction* action : form.ActionToolBar1->actions()) {
        bar.append(action->isSeparator() ? "|" : action->toolTip());
    }
    QCOMPARE(bar, QStringList({"Создать", "Открыть", "Сохранить", "|", "Отмена", "Вырезать",
                               "Копировать", "Вставить", "|", "Найти", "|", "Просмотр в Браузере",
                               "Настройки", "|", "О программе", "Справка"}));
    for (QAction* action : form.ActionToolBar1->actions()) {
        QVERIFY(action->isSeparator() || !action->icon().isNull());
    }
    QMenu* recent = form.ActionManager1->RecentMenu();
    QCOMPARE(recent->title(), "Недавние документы");
    // With no recent files the menu still holds its one fixed entry.
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().front()->text(), "(Все файлы)");
    QStringList popup;
    for (QAction* action : form.PopupMenu2->actions()) {
        popup.append(action->isSeparator() ? "|" : action->text());
    }
    QCOMPARE(popup, QStringList({"Отмена", "|", "Вырезать", "Копировать", "Вставить", "Удалить",
                                 "|", "Выделить все"}));
    QCOMPARE(form.PlugIns1->title(), "PlugIns");
    // Nothing is selected at the start, which leaves cutting and copying disabled, while Delq
    // stays enabled.
    QVERIFY(!form.ActionManager1->Action("Cutq")->isEnabled());
    QVERIFY(!form.ActionManager1->Action("Copyq")->isEnabled());
    QVERIFY(form.ActionManager1->Action("Delq")->isEnabled());
    QVERIFY(form.ActionManager1->Action("StyleXP")->isChecked());
    QVERIFY(form.ActionManager1->Action("MMAnim")->isChecked());
    // Triggering this action must clear the check mark of a different one, MMAnim, which was set
    // at the start.
    form.ActionManager1->Action("MMAnimatetrue")->trigger();
    QVERIFY(!form.ActionManager1->Action("MMAnim")->isChecked());
    QCOMPARE(form.ActionManager1->Action("DataTime")->shortcut(), QKeySequence(Qt::Key_F5));
}

void MainWindowTest::failedCommandEndsInTheFixedBox() {
    AppFixture app;
    TForm1& form = app.Start();
    // The path is queued before the command runs, as the answer the file dialog will give. Its
    // directory does not exist, so the save has to fail.
    app.dialogs.files.push_back(app.Path("no/such/dir/file.txt"));
    form.Memo1->SetText("keep me");
    form.ActionManager1->Action("SaveAs")->trigger();
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(form.Memo1->Text(), "keep me"s);
    // After a failed save the document must still count as modified, or the text could be lost on
    // closing without a question.
    QVERIFY(form.Document().Modified());
}

void MainWindowTest::hiddenItemsRunTheirCommands() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    // Shortcuts are delivered only in the active window, so the keys below would do nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Memo1->Text(), "Orvanel v1.0 build 1.06.2"s);
    QVERIFY(form.Document().Modified());
    // The first 7 characters of the text just inserted are "Orvanel", which the box must then show
    // without the rest.
    form.Memo1->SetSelStart(0);
    form.Memo1->SetSelLength(7);
    QTest::keyClick(form.Memo1, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(app.dialogs.asked.back().caption, "Просмотр выделенного текста");
    QCOMPARE(app.dialogs.asked.back().text, "Orvanel");
}

// A window as large as an integer allows, or far off every screen, would take gigabytes and
// nobody could reach it: it comes onto the screens there are.
void MainWindowTest::geometryIsBroughtOntoTheScreens() {
    AppFixture app;
    app.Write("main.ini",
              "[Editor]\r\nEdWidth=2147483647\r\nEdHeight=2147483647\r\nEdLEFT=-2147483647\r\n"
              "EdTOP=2147483647\r\n");
    TForm1& form = app.Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The default size is allowed even where the screen is smaller: on a screen 800 pixels wide
    // the limit is 805, on one of 1920 it is 1920.
    QVERIFY(form.width() <= std::max(screen.width(), 805));
    QVERIFY(form.height() <= std::max(screen.height(), 540));
    QVERIFY(form.frameGeometry().intersects(screen));
}

// Makes the main function that creates the application object and runs the slots. The .moc file is
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
