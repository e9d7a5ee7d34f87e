/*
 * Checks the commands that insert HTML, preview the page and open the manual, and checks the
 * manual's own text. A command test puts files and dialog answers into an AppFixture, starts the
 * window, triggers an action and then looks at the memo, at the dialogs that were asked for and at
 * app.opened, the pages handed over for opening. Answers and files have to be in place before the
 * action runs. The manual tests read the help page from the sources and compare it with the action
 * table, the layout fix and the desktop's keys, so that page and program cannot drift apart.
 */
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "transform/layout_fix.h"
#include "transform/utf8.h"
#include "ui/action_manager.h"
#include "ui/action_table.h"
#include "ui/ansi.h"
#include "ui/document_state.h"

using namespace std::string_literals;

namespace {

// The colours of a known and of an unknown tag once HTML colouring is on.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// "Да" and the other Cyrillic texts, in Windows-1251.
const std::string kDa = "\xC4\xE0";
const QString kPicturePath = QStringLiteral("/srv/pages/pic 1.bmp");
const QString kSoundPath = QStringLiteral("/srv/звук.wav");
// kSoundPath as the document holds it: one Windows-1251 byte for each Cyrillic letter, where the
// dialog gives a QString.
const std::string kSoundBytes = "/srv/\xE7\xE2\xF3\xEA.wav";
const QString kHelpMissing = QStringLiteral("Файл руководства \"ORVHelp.html\" не найден");

// Runs a command after checking that the user could: its action is enabled.
void TriggerEnabled(TForm1& form, const char* id) {
    QAction* action = form.ActionManager1->Action(id);
    // A failed QVERIFY returns from this helper, so a disabled action is not triggered.
    QVERIFY(action->isEnabled());
    action->trigger();
}

// Counts the editor's change events while the window's own handler keeps running.
std::shared_ptr<int> CountChanges(TForm1& form) {
    // The counter is shared because the handler stored in the memo lives on after this function
    // returns; a reference to a local would dangle.
    auto changes = std::make_shared<int>(0);
    // The old handler is copied before the assignment and captured by value, so the new one calls
    // the window's handler and not itself.
    const auto handler = form.Memo1->OnChange;
    form.Memo1->OnChange = [changes, handler] {
        ++*changes;
        handler();
    };
    return changes;
}

// The document "[sel]" with `sel` selected.
void SelectBetweenBrackets(TForm1& form, const std::string& sel) {
    // The brackets are there to show that a command leaves the text on both sides of the selection
    // alone. An empty `sel` gives "[]" with the caret between them.
    form.Memo1->SetText("[" + sel + "]");
    form.Memo1->SetSelStart(1);
    form.Memo1->SetSelLength(static_cast<int>(sel.size()));
    // Comes last, so that a Modified document afterwards is the work of the command under test.
    form.Document().SetModified(false);
}

}  // namespace

class HtmlCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void snippetReplacesTheSelection_data();
    void snippetReplacesTheSelection();
    void fileDialogsAskWithTheirTitlesAndFilters();
    void cancelledFileDialogChangesNothing();
    void templateIsInsertedAsLinesEachEndedByCrLf_data();
    void templateIsInsertedAsLinesEachEndedByCrLf();
    void unreadableTemplateEndsInTheErrorBox();
    void inputCloserShowsAsUnknownTagWhenColored();
    void pictureDialogShowsThePictureBesideTheList();

    void savedDocumentIsPreviewedAsSaved();
    void newDocumentIsPreviewedThroughTempPage();
    void emptyDocumentGivesAnEmptyTempPage();
    void failedTempWriteOpensNothing();
    void previewRunsFromItsShortcut();
    void helpIsLookedUpInProgramDirThenDataDirs_data();
    void helpIsLookedUpInProgramDirThenDataDirs();
    void helpOpensInTheDesktopsHandlerForPages();

    void helpPageIsSelfContained();
    void helpPageDescribesEveryCommand();
    void layoutExamplesOfTheManualAreWhatTypingGives();
    void editKeysOfTheManualAreThoseOfTheText();
    void manualPointsPluginAuthorsToFilesThatExist();
};

// Lists the commands with the text each should put in. Most wrap the selection in an opening and a
// closing part; some insert a fixed text in its place.
void HtmlCommandsTest::snippetReplacesTheSelection_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::string>("selection");
    QTest::addColumn<std::string>("inserted");

    struct Row {
        const char* action;
        std::string opening;
        std::string closing;  // for a fixed text, the "fixed" marker below
    };
    // A value that no closing part has. A row with it expects the opening alone, with the
    // selection dropped: "IsTIMESCRIPT" over two selected letters leaves just the script.
    const std::string fixed = "\x01";
    const Row rows[] = {
        {"MEMOTEXT", "<TEXTAREA Rows=20 cols=60>", "</TEXTAREA>"},
        {"RunningString", "<MARQUEE BEHAVIOR=\"Alternate\">", "</MARQUEE>"},
        {"RadioButtonn", "<INPUT TYPE=radio Name=genger Value=\"Ukn\">", "</INPUT>"},
        {"CheckBoxx", "<INPUT Type=CheckBox CHECKED>", "</INPUT>"},
        {"Butt", "<INPUT TYPE=BUTTON VALUE=\"", "\"></INPUT>"},
        {"Frame", "<FRAME>", "</FRAME>"},
        {"Edit", "<INPUT TYPE=text Size=40 Name=ukn Value=\"", "\"></INPUT>"},
        {"IsTIMESCRIPT", "<SCRIPT LANGUAGE=\"VBSCRIPT\">Document.Write Date()</SCRIPT>", fixed},
        // "Сообщение Orvanel"
        {"BUTTONSCRIPT",
         "<SCRIPT language=\"VBSCRIPT\">SUB click() Alert \"\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE5 "
         "Orvanel\" end SUB</SCRIPT><BUTTON onclick=\"click\">",
         "</BUTTON>"},
        // "Вам нравится редактор Orvanel?"
        {"JAVASCR",
         "<SCRIPT LANGUAGE=\"JavaScript\">confirm(\"\xC2\xE0\xEC \xED\xF0\xE0\xE2\xE8\xF2\xF1\xFF "
         "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0 Orvanel?\")</SCRIPT>",
         fixed},
        {"KURSIV", "<I>", "</I>"},
        {"FAT", "<B>", "</B>"},
        {"PODCH", "<U>", "</U>"},
        {"HTMLAutoWRITE", "<HTML>", "</HTML>"},
        {"Centerhtml", "<CENTER>", "</CENTER>"},
        // "Путь к файлу"
        {"HIPPER", "<A HREF=\"\xCF\xF3\xF2\xFC \xEA \xF4\xE0\xE9\xEB\xF3\">", "</A>"},
        {"TEXT", "<H3 Align=\"Left\">", "</H3>"},
        {"Comment", "<!--", "-->"},
    };
    for (const Row& row : rows) {
        // Each row runs twice, with nothing selected and with two Cyrillic bytes selected. "FAT"
        // gives "<B></B>" the first time and the two bytes between the tags the second.
        for (const std::string& sel : {""s, kDa}) {
            const std::string inserted =
                row.closing == fixed ? row.opening : row.opening + sel + row.closing;
            // The row's name is UTF-8 for the test log, while the data next to it holds
            // Windows-1251 bytes. The action goes in as a C string, which QtTest stores as the
            // QString its column asks for.
            QTest::addRow("%s, %s", row.action, sel.empty() ? "at the caret" : "over Да")
                << row.action << sel << inserted;
        }
    }
    // The file commands put the path in place of the selection.
    for (const std::string& sel : {""s, kDa}) {
        const char* where = sel.empty() ? "at the caret" : "over Да";
        // The s suffix makes the literal a std::string. QtTest would store a plain literal as a
        // QString, which does not match the type of the column.
        QTest::addRow("InsBMP, %s", where)
            << "InsBMP" << sel << "<IMG SRC=\"/srv/pages/pic 1.bmp\" Border=\"0\">"s;
        QTest::addRow("InsMusic, %s", where)
            << "InsMusic" << sel << "<BGSOUND src=\"" + kSoundBytes + "\">";
    }
}

void HtmlCommandsTest::snippetReplacesTheSelection() {
    QFETCH(QString, action);
    QFETCH(std::string, selection);
    QFETCH(std::string, inserted);
    AppFixture app;
    TForm1& form = app.Start();
    // The answers are used up from the front. For "InsMusic" the picture is taken off so that the
    // sound file comes first; commands without a dialog leave the list alone.
    app.dialogs.files = {kPicturePath, kSoundPath};
    if (action == "InsMusic") {
        app.dialogs.files.pop_front();
    }
    SelectBetweenBrackets(form, selection);
    TriggerEnabled(form, action.toLatin1().constData());
    QCOMPARE(form.Memo1->Text(), "[" + inserted + "]");
    // The caret ends right after the inserted text, and the 1 is the opening bracket. "FAT" over
    // two letters inserts 3 + 2 + 4 = 9 characters, so the caret is at 10.
    QCOMPARE(form.Memo1->SelStart(), 1 + static_cast<int>(inserted.size()));
    QCOMPARE(form.Memo1->SelLength(), 0);
    QVERIFY(form.Document().Modified());
    QCOMPARE(app.dialogs.asked.size(), 0);
}

void HtmlCommandsTest::fileDialogsAskWithTheirTitlesAndFilters() {
    AppFixture app;
    TForm1& form = app.Start();
    app.dialogs.files = {kPicturePath, kSoundPath};
    TriggerEnabled(form, "InsBMP");
    TriggerEnabled(form, "InsMusic");
    // The number is checked before the elements are used, since a failed comparison leaves the
    // test before it could index past the end.
    QCOMPARE(app.dialogs.file_dialogs.size(), 2);
    const FileDialogState& picture = app.dialogs.file_dialogs[0];
    QCOMPARE(picture.kind, FileDialogState::Kind::OpenPicture);
    QCOMPARE(picture.title, "Выбор файла рисунка...");
    QCOMPARE(picture.filters.size(), 2);
    // The pattern in brackets is part of the caption itself; the patterns that do the filtering
    // are kept apart from it.
    QCOMPARE(picture.filters[0].label, "BMP (*.bmp)");
    QCOMPARE(picture.filters[0].patterns, QStringList({"*.bmp"}));
    QCOMPARE(picture.filters[1].label, "Все файлы (*.*)");
    const FileDialogState& sound = app.dialogs.file_dialogs[1];
    QCOMPARE(sound.kind, FileDialogState::Kind::Open);
    QCOMPARE(sound.title, "Выбор звукового файла...");
    QCOMPARE(sound.filters.size(), 1);
    QCOMPARE(sound.filters[0].label, "WAV (*.wav)");
    QCOMPARE(sound.filters[0].patterns, QStringList({"*.wav"}));
}

void HtmlCommandsTest::cancelledFileDialogChangesNothing() {
    for (const char* action : {"InsBMP", "InsMusic"}) {
        AppFixture app;
        TForm1& form = app.Start();
        SelectBetweenBrackets(form, kDa);
        // Counting starts after the document is set up, so the setup's own change events do not
        // count.
        const std::shared_ptr<int> changes = CountChanges(form);
        // An empty path is the scripted answer for a cancelled dialog. The command must then leave
        // the text, the selection and the modified mark as they were.
        app.dialogs.files = {QString()};
        TriggerEnabled(form, action);
        QCOMPARE(form.Memo1->Text(), "[" + kDa + "]");
        QCOMPARE(form.Memo1->SelText(), kDa);
        QCOMPARE(*changes, 0);
        QVERIFY(!form.Document().Modified());
    }
}

// CR LF, LF and CR each end a line, and every line is inserted with CR LF, also a last one that
// has no line end in the file.
void HtmlCommandsTest::templateIsInsertedAsLinesEachEndedByCrLf_data() {
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::string>("inserted");
    QTest::newRow("CR LF lines, the last without a line end") << "<HTML>\r\n<BODY>"s
                                                              << "<HTML>\r\n<BODY>\r\n"s;
    QTest::newRow("last line ended") << "<HTML>\r\n"s
                                     << "<HTML>\r\n"s;
    QTest::newRow("LF lines") << "<P>\n<P>\n"s
                              << "<P>\r\n<P>\r\n"s;
    QTest::newRow("CR lines") << "<P>\r<P>"s
                              << "<P>\r\n<P>\r\n"s;
    // Two line breaks in a row enclose an empty line, so this file has four lines: "a", two empty
    // ones and "b". Each of them gets its own CR LF.
    QTest::newRow("blank lines kept") << "a\n\n\nb"s
                                      << "a\r\n\r\n\r\nb\r\n"s;
    QTest::newRow("Cyrillic bytes unchanged") << kDa << kDa + "\r\n";
    // An empty file has no lines, so not even a line break is inserted, but the selection is
    // replaced all the same and "[]" remains.
    QTest::newRow("empty template drops the selection") << ""s
                                                        << ""s;
}

void HtmlCommandsTest::templateIsInsertedAsLinesEachEndedByCrLf() {
    QFETCH(std::string, file);
    QFETCH(std::string, inserted);
    AppFixture app;
    // With this file in the program's directory the command inserts its lines. The snippet table
    // runs the same command without writing the file and expects the plain HTML pair around the
    // selection.
    app.Write("Def.html", file);
    TForm1& form = app.Start();
    SelectBetweenBrackets(form, kDa);
    TriggerEnabled(form, "HTMLAutoWRITE");
    QCOMPARE(form.Memo1->Text(), "[" + inserted + "]");
    QCOMPARE(form.Memo1->SelStart(), 1 + static_cast<int>(inserted.size()));
    // The file is only read: its own line ends stay, whatever was put into the document.
    QCOMPARE(app.Read("Def.html"), file);
}

void HtmlCommandsTest::unreadableTemplateEndsInTheErrorBox() {
    AppFixture app;
    app.Write("Def.html", "<HTML>");
    QVERIFY(QFile::setPermissions(app.Path("Def.html"), QFileDevice::WriteOwner));
    // A superuser can open the file in spite of its permissions, and then there is no failure to
    // test, so the test is skipped.
    if (QFile file(app.Path("Def.html")); file.open(QIODevice::ReadOnly)) {
        QSKIP("this user reads files without read permission (superuser)");
    }
    TForm1& form = app.Start();
    SelectBetweenBrackets(form, kDa);
    TriggerEnabled(form, "HTMLAutoWRITE");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    // The file has to be read before the selection is replaced, so that a failure leaves the
    // document whole.
    QCOMPARE(form.Memo1->Text(), "[" + kDa + "]");
}

void HtmlCommandsTest::inputCloserShowsAsUnknownTagWhenColored() {
    AppFixture app;
    TForm1& form = app.Start();
    TriggerEnabled(form, "HTMLHight");
    TriggerEnabled(form, "CheckBoxx");
    const std::string text = form.Memo1->Text();
    QCOMPARE(text, "<INPUT Type=CheckBox CHECKED></INPUT>"s);
    // The first "INPUT" is the opening tag and the last one its closer. HTML has no closing tag
    // for it, hence the second colour.
    QCOMPARE(form.Memo1->DisplayColorAt(static_cast<int>(text.find("INPUT"))), kBlue);
    QCOMPARE(form.Memo1->DisplayColorAt(static_cast<int>(text.rfind("INPUT"))), kRed);
}

void HtmlCommandsTest::pictureDialogShowsThePictureBesideTheList() {
    AppFixture app;
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(app.Path("green.bmp"), "BMP"));
    // Starts the window with real Qt dialogs in place of the scripted ones, as the preview can
    // only be checked on a dialog that exists.
    TForm1& form = app.StartWithQtDialogs();

    bool previewed = false;
    QString size_text;
    // The dialog runs its own event loop inside the triggered command and holds up this function.
    // The timer is set beforehand, fires within that loop and there plays the user.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), "Выбор файла рисунка...");
        // Each caption is shown as it stands: the patterns that follow it are hidden.
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        // Qt wants the patterns in brackets at the end of a filter, so they follow a caption that
        // already shows them. With the details hidden, the user sees the caption once.
        QCOMPARE(dialog->nameFilters(),
                 QStringList({"BMP (*.bmp) (*.bmp)", "Все файлы (*.*) (*)"}));
        auto* picture = dialog->findChild<QLabel*>("PicturePreview");
        QVERIFY(picture != nullptr);
        QVERIFY(picture->pixmap().isNull());
        // The signal is sent by hand, standing for the user moving to the file in the list. Before
        // it the preview has to be empty, and after it a picture has to be there.
        emit dialog->currentChanged(app.Path("green.bmp"));
        previewed = !picture->pixmap().isNull();
        size_text = dialog->findChild<QLabel*>("PictureSize")->text();
        dialog->selectFile(app.Path("green.bmp"));
        // accept is protected in QFileDialog but public in QDialog. The call through the base
        // reaches the file dialog's version all the same, because it is virtual.
        static_cast<QDialog*>(dialog)->accept();
    });
    TriggerEnabled(form, "InsBMP");
    // Checked out here because a failed check in the lambda leaves only the lambda. If the timer's
    // code never got this far, the flag is still false.
    QVERIFY(previewed);
    QCOMPARE(size_text, "(64 x 32)");
    QCOMPARE(form.Memo1->Text(),
             "<IMG SRC=\"" + app.Path("green.bmp").toStdString() + "\" Border=\"0\">");
}

void HtmlCommandsTest::savedDocumentIsPreviewedAsSaved() {
    AppFixture app;
    app.Write("page.html", "<P>saved");
    TForm1& form = app.Start(app.Path("page.html"));
    // The memo now differs from the file. The preview has to open the file as it is on disk,
    // neither saving the edit nor writing a temporary page.
    form.Memo1->SetText("<P>edited");
    TriggerEnabled(form, "Browserr");
    QCOMPARE(app.opened, QStringList({app.Path("page.html")}));
    QCOMPARE(app.Read("page.html"), "<P>saved"s);
    // Read gives "<missing>" for a file that does not exist, which tells it from an empty one.
    QCOMPARE(app.Read("TEMP.html"), "<missing>"s);
}

void HtmlCommandsTest::newDocumentIsPreviewedThroughTempPage() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("<P>one\r\n<P>\xC4\xE0");
    TriggerEnabled(form, "Browserr");
    // The last line gets a CR LF in the page although the document has none there, and the
    // Cyrillic bytes are written without conversion.
    QCOMPARE(app.Read("TEMP.html"), "<P>one\r\n<P>\xC4\xE0\r\n"s);
    form.Memo1->SetText("<P>two");
    TriggerEnabled(form, "Browserr");
    // The second preview replaces the page and does not add to it.
    QCOMPARE(app.Read("TEMP.html"), "<P>two\r\n"s);
    QCOMPARE(app.opened, QStringList({app.Path("TEMP.html"), app.Path("TEMP.html")}));
    // The temporary page must not become the document's own file, or a later preview would treat
    // the document as saved.
    QVERIFY(form.Document().FileName().isEmpty());
}

void HtmlCommandsTest::emptyDocumentGivesAnEmptyTempPage() {
    AppFixture app;
    // An older page with text in it shows that the file is really emptied. No lines means no line
    // end either, so it has no bytes at all.
    app.Write("TEMP.html", "<P>earlier preview");
    TForm1& form = app.Start();
    TriggerEnabled(form, "Browserr");
    QCOMPARE(app.Read("TEMP.html"), ""s);
    QCOMPARE(app.opened, QStringList({app.Path("TEMP.html")}));
}

void HtmlCommandsTest::failedTempWriteOpensNothing() {
    AppFixture app;
    // A directory in the page's place: no user, not even the superuser, can write the page.
    QVERIFY(QDir(app.dir.path()).mkdir("TEMP.html"));
    TForm1& form = app.Start();
    form.Memo1->SetText("<P>x");
    TriggerEnabled(form, "Browserr");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    // The page is opened only after it has been written; after a failure the browser would have
    // nothing right to show.
    QVERIFY(app.opened.isEmpty());
}

void HtmlCommandsTest::previewRunsFromItsShortcut() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    // Shortcuts go to the active window, so the key has to wait until this one is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Memo1, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(app.opened, QStringList({app.Path("TEMP.html")}));
    // The shortcut must use up the key: nothing of it may reach the text.
    QCOMPARE(form.Memo1->Text(), ""s);
}

// All four combinations of the two places. Where both have the page, the one beside the program
// wins.
void HtmlCommandsTest::helpIsLookedUpInProgramDirThenDataDirs_data() {
    QTest::addColumn<bool>("in_program_dir");
    QTest::addColumn<bool>("in_data_dir");
    QTest::newRow("beside the program") << true << false;
    QTest::newRow("installed only") << false << true;
    QTest::newRow("both: the program's own copy") << true << true;
    QTest::newRow("missing") << false << false;
}

void HtmlCommandsTest::helpIsLookedUpInProgramDirThenDataDirs() {
    QFETCH(bool, in_program_dir);
    QFETCH(bool, in_data_dir);
    AppFixture app;
    QTemporaryDir other;
    QTemporaryDir installed;
    // The first data directory stays empty in every row, so finding the page in the second shows
    // that the search goes on past a miss.
    app.data_dirs = {other.path(), installed.path()};
    if (in_program_dir) {
        app.Write("ORVHelp.html", "<P>here");
    }
    QFile page(installed.path() + "/ORVHelp.html");
    if (in_data_dir) {
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
    }
    TForm1& form = app.Start();
    TriggerEnabled(form, "Helper");
    if (in_program_dir) {
        QCOMPARE(app.opened, QStringList({app.Path("ORVHelp.html")}));
    } else if (in_data_dir) {
        QCOMPARE(app.opened, QStringList({page.fileName()}));
    } else {
        QVERIFY(app.opened.isEmpty());
        QCOMPARE(app.dialogs.asked.size(), 1);
        const ScriptedDialogs::Asked& box = app.dialogs.asked.front();
        QCOMPARE(box.text, kHelpMissing);
        QCOMPARE(box.caption, "Orvanel");
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        // Leaves here because the check at the end wants no message box, and a missing page has
        // just shown one.
        return;
    }
    QVERIFY(app.dialogs.asked.isEmpty());
}

// The program's own shell open, through the real freedesktop opener, into a handler for pages
// that the test installs in a desktop of its own.
void HtmlCommandsTest::helpOpensInTheDesktopsHandlerForPages() {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) {
        QSKIP("xdg-open is not installed (package xdg-utils)");
    }
    QTemporaryDir home;
    const QString data_home = home.path() + "/data";
    const QString config_home = home.path() + "/config";
    const QString log = home.path() + "/opened.txt";
    QVERIFY(QDir().mkpath(data_home + "/applications"));
    QVERIFY(QDir().mkpath(config_home));
    const QString handler = home.path() + "/page-handler.sh";
    {
        // The files are written in a block of their own: leaving it closes them, so their content
        // is on disk before another process reads or runs them.
        QFile script(handler);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The handler writes the path it is given to a ".part" file and then renames it. The log
        // thus appears complete, and waiting for it to exist is enough.
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + log + ".part' && mv '" + log +
                      ".part' '" + log + "'\n")
                         .toUtf8());
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // Two entries work together: this one declares a program that takes HTML pages, and
        // mimeapps.list makes it the default for them.
        QFile entry(data_home + "/applications/orvanel-test-pages.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Test pages\nExec=" + handler +
                     " %f\nMimeType=text/html;\n")
                        .toUtf8());
        QFile mimeapps(config_home + "/mimeapps.list");
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\ntext/html=orvanel-test-pages.desktop\n");
    }
    // A desktop of no known kind with a display, as the opener's generic path expects.
    const QList<QByteArray> names = {
        "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "DE", "DISPLAY", "BROWSER"};
    // The old values are kept because the environment belongs to the whole process, and the tests
    // that follow run in it too.
    QList<QByteArray> saved;
    for (const QByteArray& name : names) {
        saved.append(qgetenv(name.constData()));
    }
    // The opener is a child process and inherits these, so they have to be set before the command
    // is triggered.
    qputenv("XDG_DATA_HOME", data_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config_home.toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DE");
    qputenv("DISPLAY", ":0");
    qunsetenv("BROWSER");

    AppFixture app;
    app.Write("ORVHelp.html", "<!DOCTYPE html>\n<html><head><title>x</title></head></html>\n");
    // The window is made directly from options and not by the fixture. They name the program's
    // directory and the scripted dialogs but no opener, so the program's own is used.
    StartOptions options;
    options.program_dir = app.dir.path() + '/';
    options.dialogs = &app.dialogs;
    TForm1 form(options);
    form.ActionManager1->Action("Helper")->trigger();
    // The handler runs in another process, so the test keeps checking while events run, for at
    // most 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 15000);

    for (qsizetype i = 0; i < names.size(); ++i) {
        // A null value means that the variable was not set, unlike one set to nothing, so it is
        // removed again and not set to an empty string.
        if (saved[i].isNull()) {
            qunsetenv(names[i].constData());
        } else {
            qputenv(names[i].constData(), saved[i]);
        }
    }
    QFile opened(log);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    // The handler ends the path with a newline, which trimmed takes off before the comparison.
    QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(), app.Path("ORVHelp.html"));
    QVERIFY(app.dialogs.asked.isEmpty());
}

namespace {

// ORVANEL_HELP_PAGE is the path of the page. A page that cannot be read gives an empty string, and
// each test that uses it fails on that.
QString HelpPage() {
    QFile page(QStringLiteral(ORVANEL_HELP_PAGE));
    if (!page.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(page.readAll());
}

// A string_view need not end in a zero byte, so its length is passed along.
QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void HtmlCommandsTest::helpPageIsSelfContained() {
    const QString page = HelpPage();
    QVERIFY(!page.isEmpty());
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    QVERIFY(page.contains("lang=\"ru\""));
    // Nothing is fetched: no scripts, style sheets, pictures or frames from elsewhere.
    static const QRegularExpression outside(
        R"(<[^>]*\s(src|href)\s*=\s*"(?!#)[^"]*"|url\(|@import|<script)",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = outside.match(page);
    QVERIFY2(!match.hasMatch(), qPrintable("refers outside the page: " + match.captured()));
    // Every link of the table of contents leads to a section of the page.
    static const QRegularExpression link(R"re(href="#([^"]+)")re");
    for (auto it = link.globalMatch(page); it.hasNext();) {
        // The capture leaves out the "#", so a link to "#plugins" needs an element with
        // id="plugins".
        const QString target = it.next().captured(1);
        QVERIFY2(page.contains("id=\"" + target + "\""), qPrintable("no section " + target));
    }
}

// The manual's entry of a command is the element with the command's identifier as its id; it
// names the command as the menu shows it and gives its shortcut.
namespace {

// The text of the manual's row with the given id; empty when there is none.
QString ManualEntry(const QString& page, const QString& id) {
    const qsizetype at = page.indexOf("id=\"" + id + "\"");
    if (at < 0) {
        return {};
    }
    // The id stands inside a tag, so the cut goes back to the "<" that opens it and on to the end
    // of the table row. What Qt then reads as HTML begins with a whole tag.
    const qsizetype start = page.lastIndexOf('<', at);
    const qsizetype end = page.indexOf("</tr>", at);
    // simplified turns each run of blanks and line breaks into one space, so a caption broken over
    // two lines in the source is still found.
    return QTextDocumentFragment::fromHtml(page.mid(start, end - start)).toPlainText().simplified();
}

}  // namespace

void HtmlCommandsTest::helpPageDescribesEveryCommand() {
    const QString page = HelpPage();
    QVERIFY(!page.isEmpty());
    const auto entry = [&](const QString& id) { return ManualEntry(page, id); };
    // The gaps are collected and reported together, so one run names them all.
    QStringList missing;
    for (const actions::ActionDef& def : actions::All()) {
        const QString text = entry(ToQ(def.id));
        // "&" marks the access key in a menu caption and is not shown, so the manual has the
        // caption without it.
        const QString caption = ToQ(def.caption).remove('&');
        if (text.isEmpty()) {
            missing.append(ToQ(def.id) + " (no entry)");
        } else if (!text.contains(caption)) {
            missing.append(ToQ(def.id) + " (caption \"" + caption + "\")");
        } else if (!def.shortcut.empty() && !text.contains(ToQ(def.shortcut))) {
            missing.append(ToQ(def.id) + " (shortcut " + ToQ(def.shortcut) + ")");
        }
    }
    for (const actions::ShortcutItem& item : actions::HiddenItems()) {
        // Only items without an action are looked up here, by their own name; those tied to an
        // action are passed over.
        if (item.action.empty() && !entry(ToQ(item.name)).contains(ToQ(item.shortcut))) {
            missing.append(ToQ(item.name) + " (shortcut " + ToQ(item.shortcut) + ")");
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable("the manual lacks: " + missing.join(", ")));
}

// The manual once promised "Ghbdtn, vbh!" → "Привет, мир!", which no typing produces: its
// examples are run through the fix they describe.
void HtmlCommandsTest::layoutExamplesOfTheManualAreWhatTypingGives() {
    const QString page = HelpPage();
    const qsizetype at = page.indexOf(QStringLiteral("id=\"FixLayout\""));
    QVERIFY(at >= 0);
    const qsizetype start = page.lastIndexOf('<', at);
    const QString row =
        QTextDocumentFragment::fromHtml(page.mid(start, page.indexOf("</tr>", at) - start))
            .toPlainText();
    // Matches a pair such as «typed» → «fixed». The first group is the input of the fix and the
    // second the result that the manual promises.
    static const QRegularExpression example(QStringLiteral("«([^»]+)» → «([^»]+)»"));
    int examples = 0;
    for (auto it = example.globalMatch(row); it.hasNext(); ++examples) {
        const QRegularExpressionMatch match = it.next();
        // The fix works on Windows-1251 bytes, so the example is converted on the way in and back
        // to UTF-8 for the comparison.
        const std::string typed = ToAnsi(match.captured(1));
        const std::string fixed =
            transform::FixLayout(typed, transform::DetectLayoutDirection(typed));
        QCOMPARE(ToQ(transform::WinToUtf8(fixed)), match.captured(2));
    }
    // If the manual's wording changed so that the pattern found nothing, the loop would pass
    // without a check; the minimum count prevents that.
    QVERIFY(examples >= 3);
}

// The manual once gave "—" as the keys of undo and the clipboard commands, which the text takes
// from the desktop's standard keys.
void HtmlCommandsTest::editKeysOfTheManualAreThoseOfTheText() {
    const QString page = HelpPage();
    const std::pair<const char*, QKeySequence::StandardKey> commands[] = {
        {"Cancel", QKeySequence::Undo},
        {"Cutq", QKeySequence::Cut},
        {"Copyq", QKeySequence::Copy},
        {"Paste", QKeySequence::Paste},
    };
    for (const auto& [id, key] : commands) {
        // The desktop decides on these keys, so they are asked for and not written down here. The
        // portable form, such as "Ctrl+Z", does not depend on the language of the system.
        const QString keys = QKeySequence(key).toString(QKeySequence::PortableText);
        QVERIFY2(ManualEntry(page, id).contains(keys), qPrintable(QString(id) + " lacks " + keys));
    }
}

void HtmlCommandsTest::manualPointsPluginAuthorsToFilesThatExist() {
    const QString page = HelpPage();
    QVERIFY(page.contains(QStringLiteral("id=\"plugins\"")));
    // The paths below are relative to the parent of the directory that holds the help page.
    const QDir sources = QFileInfo(QStringLiteral(ORVANEL_HELP_PAGE)).dir().filePath("..");
    for (const char* file : {"include/orvanel/plugin.h", "plugins/samples/word_count.c",
                             "plugins/samples/greeting.c"}) {
        // The page has to mention just the file's name, while the file itself is looked for under
        // its full relative path.
        const QString name = QFileInfo(file).fileName();
        QVERIFY2(page.contains(name), file);
        QVERIFY2(sources.exists(file), file);
    }
}

QTEST_MAIN(HtmlCommandsTest)
#include "html_commands_test.moc"
