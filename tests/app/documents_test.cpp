/*
 * Runs the main form through the life of a document: new, open, drop, save, partial save, append
 * and close, with the questions, error boxes, title, status panel and recent list that go with
 * them. Each test builds an AppFixture, which gives it a directory of its own, and triggers
 * actions by name or calls the handlers directly. Dialogs are answered from queues that must be
 * filled before the action, since it asks while it runs; two tests use real message boxes instead.
 * Several tests set up failures of the file system itself and check that the old bytes survive.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/application.h"
#include "app/documents.h"
#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "platform/file_attributes.h"
#include "platform/file_name.h"
#include "small_tmpfs.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/qt_dialogs.h"
#include "ui/status_bar.h"

using namespace std::string_literals;

namespace {

// The names in a directory as bytes, sorted: Qt's own listing drops names that are not UTF-8.
std::vector<std::string> Names(const QString& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(dir).data())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, and callers compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

// Presses the button with `text` of the next real message box, and remembers what it showed.
struct BoxClicker {
    QString button;
    QString shown_text;
    QStringList buttons;

    // Must be called before the action that opens the box, because that action does not return
    // until the box is closed. The zero timer fires inside the box's own event loop. The lambda
    // keeps `this`, so the clicker has to outlive the box.
    void Arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            shown_text = box->text();
            for (QAbstractButton* b : box->buttons()) {
                // Captions may carry a '&' that marks the keyboard shortcut; it is removed here
                // and in the search below so that plain words can be compared.
                buttons.append(b->text().remove('&'));
            }
            // A second pass, so that all captions are recorded before a click closes the box.
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove('&') == button) {
                    b->click();
                    return;
                }
            }
            // With no matching caption the box is still closed. Otherwise the action under test
            // would never return and the run would hang.
            box->reject();
        });
    }
};

}  // namespace

class DocumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The tests with real boxes look for their buttons by Russian
    // captions.
    void initTestCase() { InstallRussianQtTexts(*QCoreApplication::instance()); }
    void fourStatesShowInTitleAndPanel();
    void newOnModifiedUnnamedAnsweredNo();
    void newOnCleanNamedListsThePathEveryTime();
    void newOnModifiedNamedAnsweredYesSavesWithoutListing();
    void openOnModifiedNamedYesThenCancel();
    void openOnCleanDocumentLeavesTheRecentList();
    void failedOpenKeepsTheDocumentAndItsName();
    void droppedFilesOpenTheFirstAsDropped();
    void dropOnModifiedNamedDocument();
    void readOnlyWarningAndToggle();
    void selectionCommands();
    void insertTextFromFile();
    void closeQueryBranches();
    void commandLineFile();
    void relativeCommandLineNameIsBoundAsAbsolute_data();
    void relativeCommandLineNameIsBoundAsAbsolute();
    void commandLineFileWithZeroBytesIsLoadedWholeAndSavedBack();
    void errorBoxSaysWhy_data();
    void errorBoxSaysWhy();
    void failedSaveKeepsTheOldFile();
    void saveWritesThroughALinkAndKeepsPermissions();
    void fullDiskKeepsEveryFileAndTheDocumentModified();
    void nameThatIsNotUtf8IsSavedUnderItsOwnBytes();
    void pathWithALineBreakStaysOutOfTheRecentList();
    void realMessageBoxAnswersNew();
    void realMessageBoxCancelsClose();
};

// Walks through unnamed and named documents, each first unmodified and then modified. The title
// depends on the name alone: an edit sets Modified() but leaves the title as it was.
void DocumentsTest::fourStatesShowInTitleAndPanel() {
    AppFixture app;
    app.Write("a.txt", "text");
    TForm1& form = app.Start();
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel");
    QCOMPARE(form.StatusBar1->PanelText(1), "Новый документ");
    form.Memo1->SetText("typed");
    QVERIFY(form.Document().Modified());
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel");
    // Openq first asks about the unsaved text and then for a file, so one action uses up both
    // queued entries.
    app.dialogs.answers.push_back(MessageAnswer::No);
    app.dialogs.files.push_back(app.Path("a.txt"));
    Trigger(form, "Openq");
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - a.txt");
    QCOMPARE(form.StatusBar1->PanelText(1), app.Path("a.txt"));
    QVERIFY(!form.Document().Modified());
    QCOMPARE(form.Memo1->Text(), "text"s);
    // Nothing is selected, so this inserts text, which counts as an edit just as replacing the
    // whole text does.
    form.Memo1->SetSelText("more ");
    QVERIFY(form.Document().Modified());
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - a.txt");
    QCOMPARE(app.dialogs.file_dialog_titles, QStringList({"Открытие документа..."}));
}

void DocumentsTest::newOnModifiedUnnamedAnsweredNo() {
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("draft");
    app.dialogs.answers.push_back(MessageAnswer::No);
    Trigger(form, "Create");
    QCOMPARE(app.dialogs.asked.front().text, "Документ был изменен. Сохранить изменения в файле?");
    QCOMPARE(app.dialogs.asked.front().buttons, MessageButtons::YesNoCancel);
    QCOMPARE(form.Memo1->Text(), ""s);
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel");
    // The unnamed document leaves an empty name in RecentFiles, yet the menu shows no item for it,
    // only its fixed first entry.
    QCOMPARE(form.RecentFiles, QStringList({""}));
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)"}));
    QVERIFY(!form.Document().Modified());
}

void DocumentsTest::newOnCleanNamedListsThePathEveryTime() {
    AppFixture app;
    app.Write("a.txt", "a");
    TForm1& form = app.Start(app.Path("a.txt"));
    Trigger(form, "Create");
    // Gives the new document the old name again without loading anything, so that the second
    // Create leaves the same path a second time. Repeats are kept in the list, in the menu and in
    // Links.txt, where each path ends with CR LF.
    form.Document().SetFileName(app.Path("a.txt"));
    Trigger(form, "Create");
    QCOMPARE(form.RecentFiles, QStringList({app.Path("a.txt"), app.Path("a.txt")}));
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", app.Path("a.txt"), app.Path("a.txt")}));
    QVERIFY(app.Close());
    QCOMPARE(app.Read("Links.txt"),
             (app.Path("a.txt") + "\r\n" + app.Path("a.txt") + "\r\n").toStdString());
}

void DocumentsTest::newOnModifiedNamedAnsweredYesSavesWithoutListing() {
    AppFixture app;
    app.Write("a.txt", "old\r\n");
    TForm1& form = app.Start(app.Path("a.txt"));
    form.Memo1->SetText("new");
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    Trigger(form, "Create");
    QCOMPARE(app.Read("a.txt"), "new\r\n"s);
    QVERIFY(form.Document().FileName().isEmpty());
    // A Yes saves the file but does not list it, unlike the Create on an unmodified document in
    // the test above.
    QVERIFY(form.RecentFiles.isEmpty());
    QCOMPARE(form.StatusBar1->PanelText(1), "Новый документ");
}

void DocumentsTest::openOnModifiedNamedYesThenCancel() {
    AppFixture app;
    app.Write("a.txt", "old\r\n");
    TForm1& form = app.Start(app.Path("a.txt"));
    form.Memo1->SetText("changed");
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    // An empty name stands for a cancelled file dialog. By then the Yes has already saved a.txt.
    app.dialogs.files.push_back(QString());
    Trigger(form, "Openq");
    QCOMPARE(app.Read("a.txt"), "changed\r\n"s);
    // The path is listed here, although the dialog was cancelled. With Create, the same Yes lists
    // nothing.
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", app.Path("a.txt")}));
    // The panel and the document's name are checked apart: after the cancel the panel shows the
    // text for a new document, while the title and FileName() stay with a.txt.
    QCOMPARE(form.StatusBar1->PanelText(1), "Новый документ");
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - a.txt");
    QCOMPARE(form.Document().FileName(), app.Path("a.txt"));
    QVERIFY(!form.Document().Modified());
}

void DocumentsTest::openOnCleanDocumentLeavesTheRecentList() {
    AppFixture app;
    app.Write("a.txt", "a");
    app.Write("b.txt", "b");
    TForm1& form = app.Start(app.Path("a.txt"));
    app.dialogs.files.push_back(app.Path("b.txt"));
    Trigger(form, "Openq");
    QCOMPARE(form.Memo1->Text(), "b"s);
    // Opening over an unmodified document does not list the one being left, whereas Create does.
    QVERIFY(form.RecentFiles.isEmpty());
}

void DocumentsTest::failedOpenKeepsTheDocumentAndItsName() {
    AppFixture app;
    app.Write("a.txt", "mine");
    TForm1& form = app.Start(app.Path("a.txt"));
    // The file is never created, so reading fails after the name has been chosen. The old text,
    // name and title must all outlast that failure.
    app.dialogs.files.push_back(app.Path("missing.txt"));
    Trigger(form, "Openq");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(form.Memo1->Text(), "mine"s);
    QCOMPARE(form.Document().FileName(), app.Path("a.txt"));
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - a.txt");
}

void DocumentsTest::droppedFilesOpenTheFirstAsDropped() {
    AppFixture app;
    app.Write("Readme.TXT", "first");
    app.Write("b.txt", "second");
    TForm1& form = app.Start();
    QMimeData data;
    // Three names are dropped and only the first counts; the last does not even exist. The
    // capitals in Readme.TXT check that the name's case is kept.
    data.setUrls({QUrl::fromLocalFile(app.Path("Readme.TXT")),
                  QUrl::fromLocalFile(app.Path("b.txt")), QUrl::fromLocalFile(app.Path("c"))});
    form.show();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // In a Qt scroll area drag events arrive at the viewport, so they are sent there and not to
    // Memo1 itself.
    QApplication::sendEvent(form.Memo1->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo1->viewport(), &drop);
    QCOMPARE(form.Memo1->Text(), "first"s);
    QCOMPARE(form.Document().FileName(), app.Path("Readme.TXT"));
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - Readme.TXT");
    QVERIFY(form.RecentFiles.isEmpty());
}

void DocumentsTest::dropOnModifiedNamedDocument() {
    AppFixture app;
    app.Write("a.txt", "a\r\n");
    app.Write("b.txt", "b");
    TForm1& form = app.Start(app.Path("a.txt"));
    form.Memo1->SetText("edited a");
    app.dialogs.answers.push_back(MessageAnswer::Cancel);
    // Calls the handler directly, past Qt's drag events. Cancel must leave both the text and the
    // name alone, and the Yes further down saves a.txt before b.txt replaces it.
    form.Documents().WMDropFiles({app.Path("b.txt")});
    QCOMPARE(form.Memo1->Text(), "edited a"s);
    QCOMPARE(form.Document().FileName(), app.Path("a.txt"));
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    form.Documents().WMDropFiles({app.Path("b.txt")});
    QCOMPARE(app.Read("a.txt"), "edited a\r\n"s);
    QCOMPARE(form.Memo1->Text(), "b"s);
    QCOMPARE(form.Document().FileName(), app.Path("b.txt"));
}

void DocumentsTest::readOnlyWarningAndToggle() {
    AppFixture app;
    app.Write("ro.txt", "locked");
    QVERIFY(platform::SetReadOnly(app.Path("ro.txt"), true));
    TForm1& form = app.Start(app.Path("ro.txt"));
    QCOMPARE(app.dialogs.Captions(), QStringList({"Read Only"}));
    QCOMPARE(app.dialogs.asked.front().text,
             "Внимание! Файл \"" + app.Path("ro.txt") + "\" обладает аттрибутом Read Only!");
    // Saving a read-only file fails, even for a user whom permissions do not stop.
    form.Memo1->SetText("changed");
    Trigger(form, "Save");
    QCOMPARE(app.dialogs.Captions().last(), "Ошибка");
    QCOMPARE(app.Read("ro.txt"), "locked"s);
    QVERIFY(form.Document().Modified());

    form.show();
    // Qt matches shortcuts only in an active window, so the key presses must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The first press clears the attribute and the second sets it again. Neither touches the
    // modified flag, which is still set from the edit above.
    QTest::keyClick(form.Memo1, Qt::Key_R, Qt::ShiftModifier | Qt::AltModifier);
    QVERIFY(!platform::IsReadOnly(app.Path("ro.txt")));
    QTest::keyClick(form.Memo1, Qt::Key_R, Qt::ShiftModifier | Qt::AltModifier);
    QVERIFY(platform::IsReadOnly(app.Path("ro.txt")));
    QVERIFY(form.Document().Modified());
}

void DocumentsTest::selectionCommands() {
    AppFixture app;
    TForm1& form = app.Start();
    // With nothing selected the file is still made, with no bytes at all. A selection that holds
    // text gets a final CR LF instead, as the next step shows.
    app.dialogs.files.push_back(app.Path("empty.txt"));
    Trigger(form, "SaveSelT");
    QCOMPARE(app.Read("empty.txt"), ""s);
    form.Documents().ViewText1Click();
    QCOMPARE(app.dialogs.asked.back().text, "");
    QCOMPARE(app.dialogs.asked.back().caption, "Просмотр выделенного текста");

    form.Memo1->SetText("one\r\ntwo\r\nthree");
    // SetText marks the document modified. The flag is cleared so that the check after the save
    // can show that writing a selection does not set it.
    form.Document().SetModified(false);
    // CR and LF count as two positions. Offset 2 is the "e" of "one", and nine positions from
    // there are e, CR, LF, t, w, o, CR, LF and the "t" of "three". The file then gets one more CR
    // LF at its end.
    form.Memo1->SetSelStart(2);
    form.Memo1->SetSelLength(9);
    app.dialogs.files.push_back(app.Path("sel.txt"));
    Trigger(form, "SaveSelT");
    QCOMPARE(app.Read("sel.txt"), "e\r\ntwo\r\nt\r\n"s);
    QVERIFY(!form.Document().Modified());
    QVERIFY(form.Document().FileName().isEmpty());

    // The document has no name yet, so there is no file whose attribute could change, and a
    // message says so.
    form.Documents().SetAttrRO1Click();
    QCOMPARE(app.dialogs.asked.back().text,
             "Невозможно установить аттрибут для несуществующего файла!");
    QCOMPARE(app.dialogs.asked.back().caption, "Ошибка!");
}

void DocumentsTest::insertTextFromFile() {
    AppFixture app;
    app.Write("part.txt", "x\ny\n");
    TForm1& form = app.Start();
    form.Memo1->SetText("top");
    form.Document().SetModified(false);
    app.dialogs.files.push_back(app.Path("part.txt"));
    Trigger(form, "PaseFromFile");
    // The LF breaks of the file become CR LF in the memo, and the one after "y" is dropped. The
    // document is modified but does not take the file's name.
    QCOMPARE(form.Memo1->Text(), "top\r\n" + std::string(36, '_') + "\r\nx\r\ny");
    QVERIFY(form.Document().Modified());
    QVERIFY(form.Document().FileName().isEmpty());
}

void DocumentsTest::closeQueryBranches() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    form.Memo1->SetText("unsaved");
    // Yes followed by a cancelled file dialog means that nothing was saved, so the form must stay
    // open. Cancel does the same without asking for a file, and only Yes with a real name lets the
    // form close.
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    app.dialogs.files.push_back(QString());
    QVERIFY(!form.close());
    // "<missing>" is what Read returns for a file that does not exist. The settings are written
    // only by a close that goes through, so their absence shows that this one stopped early.
    QCOMPARE(app.Read("main.ini"), "<missing>"s);
    app.dialogs.answers.push_back(MessageAnswer::Cancel);
    QVERIFY(!form.close());
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    app.dialogs.files.push_back(app.Path("saved.txt"));
    QVERIFY(app.Close());
    QCOMPARE(app.Read("saved.txt"), "unsaved\r\n"s);
    QVERIFY(app.Read("main.ini").find("FontName=") != std::string::npos);
}

void DocumentsTest::commandLineFile() {
    AppFixture app;
    app.Write("exists.txt", "");
    // Written before Start, because the recent menu is filled from this file when the form starts.
    app.Write("Links.txt", app.Path("exists.txt").toStdString() + "\r\n");
    TForm1& form = app.Start(app.Path("missing.txt"));
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(form.Memo1->Text(), ""s);
    // Unlike a failed Openq, a failed command line file still gives the document its name. The
    // panel shows it, but the title does not.
    QCOMPARE(form.Document().FileName(), app.Path("missing.txt"));
    QCOMPARE(form.StatusBar1->PanelText(1), app.Path("missing.txt"));
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel");
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", app.Path("exists.txt")}));
    form.Memo1->SetText("now");
    // No file name is queued: the document is already bound to the missing path, so Save creates
    // that file without a dialog.
    Trigger(form, "Save");
    QCOMPARE(app.Read("missing.txt"), "now\r\n"s);
}

void DocumentsTest::relativeCommandLineNameIsBoundAsAbsolute_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("file");
    QTest::newRow("name in the current directory") << "page one.html"
                                                   << "page one.html";
    QTest::newRow("with dot steps") << "./sub/./page one.html"
                                    << "sub/page one.html";
}

// A relative name once reached the desktop as "file:page%20one.html", which no browser opens, and
// the recent list as it was given.
void DocumentsTest::relativeCommandLineNameIsBoundAsAbsolute() {
    QFETCH(QString, given);
    QFETCH(QString, file);
    AppFixture app;
    QDir(app.dir.path()).mkdir("sub");
    app.Write(file, "<P>page");
    const QString before = QDir::currentPath();
    // The current directory is changed for Start alone and put back before any check, so a name
    // still relative afterwards would point to the wrong place.
    QDir::setCurrent(app.dir.path());
    TForm1& form = app.Start(given);
    QDir::setCurrent(before);
    QCOMPARE(form.Document().FileName(), app.Path(file));
    QCOMPARE(form.StatusBar1->PanelText(1), app.Path(file));
    QCOMPARE(form.Memo1->Text(), "<P>page"s);
    Trigger(form, "Browserr");
    // The fixture records what would be opened on the desktop, so no browser starts.
    QCOMPARE(app.opened, QStringList({app.Path(file)}));
    QVERIFY(platform::LocalFileUrl(app.opened.front()).toString().startsWith("file:///"));
    // A new document puts the one it leaves on the recent list.
    Trigger(form, "Create");
    QVERIFY(app.Close());
    QCOMPARE(QString::fromStdString(app.Read("Links.txt")), app.Path(file) + "\r\n");
}

// A zero byte used to end the loaded text, and the next save cut the file there.
void DocumentsTest::commandLineFileWithZeroBytesIsLoadedWholeAndSavedBack() {
    AppFixture app;
    const std::string bytes = "before\0after\nline \0\0 two\n"s;
    app.Write("zero.bin", bytes);
    TForm1& form = app.Start(app.Path("zero.bin"));
    // Each LF is held as CR LF in the memo and goes back to LF on save. The `s` suffixes keep the
    // zeros, which would otherwise cut the expected strings short.
    QCOMPARE(form.Memo1->Text(), "before\0after\r\nline \0\0 two\r\n"s);
    QVERIFY(app.dialogs.asked.isEmpty());
    QVERIFY(!form.Document().Modified());
    Trigger(form, "Save");
    QCOMPARE(app.Read("zero.bin"), bytes);
}

void DocumentsTest::errorBoxSaysWhy_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.txt" << false << "Файл не найден";
    // Opening a pipe for reading normally waits for a writer, so the kind of file has to be found
    // out first or the form would hang.
    QTest::newRow("a pipe") << "fifo" << false << "Это не обычный файл";
    QTest::newRow("a directory") << "folder" << false << "Это не обычный файл";
    QTest::newRow("saving a read-only file") << "read-only.txt" << true << "Файл только для чтения";
    // Root may read a file whatever its permission bits say, so the row makes sense only for other
    // users.
    if (geteuid() != 0) {
        QTest::newRow("no permission to read") << "locked.txt" << false << "Нет доступа к файлу";
    }
}

// The box once said only its fixed sentence, for a missing file, a pipe and a full disk alike.
void DocumentsTest::errorBoxSaysWhy() {
    QFETCH(QString, file);
    QFETCH(bool, save);
    QFETCH(QString, reason);
    AppFixture app;
    // Every row gets the whole set of odd files, and only the one named by `file` is opened.
    QVERIFY(mkfifo(app.Path("fifo").toLocal8Bit().constData(), 0600) == 0);
    QDir(app.dir.path()).mkdir("folder");
    app.Write("read-only.txt", "old");
    QFile::setPermissions(app.Path("read-only.txt"), QFileDevice::ReadOwner);
    app.Write("locked.txt", "secret");
    // An empty permission set denies reading even to the owner.
    QFile::setPermissions(app.Path("locked.txt"), QFileDevice::Permissions());
    TForm1& form = app.Start(app.Path(file));
    if (save) {
        // Opening the read-only file has already shown its own warning. It is dropped so that the
        // checks below see the save's box alone.
        app.dialogs.asked.clear();
        form.Memo1->SetText("new");
        Trigger(form, "Save");
    }
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QCOMPARE(app.dialogs.asked.front().text,
             "Внимание! Во время работы редактора произошла ошибка!\n" + reason);
}

void DocumentsTest::failedSaveKeepsTheOldFile() {
    AppFixture app;
    app.Write("a.txt", "precious");
    TForm1& form = app.Start(app.Path("a.txt"));
    // 100000 bytes are far above the limit of 4096 set below, so the write cannot finish.
    form.Memo1->SetText(std::string(100000, 'x'));
    // The file-size limit makes the write fail part-way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Trigger(form, "Save");
    // Put back before the checks, so the limit covers the save and nothing else.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QVERIFY(app.dialogs.asked.front().text.endsWith("\nФайл слишком велик"));
    QCOMPARE(app.Read("a.txt"), "precious"s);
    // The old file must be the only one left: a partly written temporary file would show up here.
    QCOMPARE(QDir(app.dir.path()).entryList(QDir::Files), QStringList({"a.txt"}));
    QVERIFY(form.Document().Modified());
}

void DocumentsTest::saveWritesThroughALinkAndKeepsPermissions() {
    AppFixture app;
    app.Write("target.txt", "old\r\n");
    QFile::setPermissions(app.Path("target.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup);
    QVERIFY(QFile::link(app.Path("target.txt"), app.Path("link.txt")));
    TForm1& form = app.Start(app.Path("link.txt"));
    form.Memo1->SetText("new");
    Trigger(form, "Save");
    // Replacing the file by renaming a new one over the given path would turn the link into a
    // plain file. The save has to reach the target and leave the link in place.
    QVERIFY(QFileInfo(app.Path("link.txt")).isSymLink());
    QCOMPARE(app.Read("target.txt"), "new\r\n"s);
    // Keeps Qt's bits for owner, group and other. The digit left at zero is for the current user,
    // whose rights depend on who runs the test.
    const auto owner_group_other = QFileDevice::Permissions::fromInt(0x7077);
    QCOMPARE(QFile::permissions(app.Path("target.txt")) & owner_group_other,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

// A document of up to 16 KiB once left an empty file on a full disk and was marked saved; the
// settings file was emptied the same way at close.
void DocumentsTest::fullDiskKeepsEveryFileAndTheDocumentModified() {
    if (geteuid() != 0) {
        QSKIP("needs root: it mounts a 1 MiB tmpfs and fills it");
    }
    AppFixture app;
    // Mounted over the fixture's directory before any file is written there. It is declared after
    // `app`, so it is destroyed first, while that directory still exists.
    const SmallTmpfs disk(app.dir.path().toStdString(), "1M");
    QVERIFY(disk.mounted());
    const std::string settings = "[Editor]\r\nFontSize=14\r\n";
    const std::string links = app.Path("doc.txt").toStdString() + "\r\n";
    app.Write("doc.txt", "precious");
    app.Write("main.ini", settings);
    app.Write("Links.txt", links);
    // The files go in first and the rest of the space is filled afterwards, by the "filler" that
    // appears in the listing at the end.
    disk.Fill();
    TForm1& form = app.Start(app.Path("doc.txt"));
    // Exactly 16384 characters, the largest size of the range named above.
    form.Memo1->SetText(std::string(16 << 10, 'x'));
    Trigger(form, "Save");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QVERIFY(app.dialogs.asked.front().text.endsWith("\nНет места на диске"));
    QVERIFY(form.Document().Modified());
    QCOMPARE(app.Read("doc.txt"), "precious"s);
    form.Memo1->SetSelStart(0);
    form.Memo1->SetSelLength(100);
    app.dialogs.files.push_back(app.Path("selection.txt"));
    Trigger(form, "SaveSelT");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка", "Ошибка"}));
    // The answer is for the question about unsaved text, the box with the caption "Orvanel". The
    // two errors after it come from the settings and the recent list, and the form closes in spite
    // of them.
    app.dialogs.answers.push_back(MessageAnswer::No);
    QVERIFY(app.Close());
    QCOMPARE(app.dialogs.Captions(),
             QStringList({"Ошибка", "Ошибка", "Orvanel", "Ошибка", "Ошибка"}));
    QCOMPARE(app.Read("main.ini"), settings);
    QCOMPARE(app.Read("Links.txt"), links);
    // No temporary file remains, and no selection.txt either.
    QVERIFY(Names(app.dir.path()) ==
            std::vector<std::string>({"Links.txt", "doc.txt", "filler", "main.ini"}));
}

// Such a name once failed to open, and a save then made another file named with six U+FFFD.
void DocumentsTest::nameThatIsNotUtf8IsSavedUnderItsOwnBytes() {
    AppFixture app;
    // "Привет.txt" in Windows-1251, as an old archive unpacks it.
    const std::string bytes =
        QFile::encodeName(app.dir.path()).toStdString() + "/\xcf\xf0\xe8\xe2\xe5\xf2.txt";
    // Opens the file by its bytes, without going through Qt's file name conversion, so the check
    // does not depend on the code it tests.
    const auto read = [&] {
        std::ifstream in(bytes, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The stream is a temporary, closed and flushed at the end of this statement, before the form
    // reads the file.
    std::ofstream(bytes, std::ios::binary) << "old\r\n";
    app.Write("Links.txt", bytes + "\r\n");
    // Turns the bytes into a QString that can later be turned back into the same bytes, which an
    // ordinary UTF-8 decoding would not allow.
    TForm1& form = app.Start(platform::FileNameFromBytes(QByteArray::fromStdString(bytes)));
    QCOMPARE(form.Memo1->Text(), "old\r\n"s);
    // The name as people see it, with readable letters. No file has this name in UTF-8, so it
    // serves only for comparing displayed text.
    const QString shown = app.Path("Привет.txt");
    QCOMPARE(form.windowTitle(), "Orvanel by Tamrel - Привет.txt");
    QCOMPARE(form.StatusBar1->PanelText(1), shown);
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", shown}));
    form.Memo1->SetText("new");
    Trigger(form, "Save");
    QVERIFY(app.dialogs.asked.isEmpty());
    QCOMPARE(read(), "new\r\n"s);
    const std::vector<std::string> files = Names(app.dir.path());
    // The same two names as before the save, which shows that no second file was made under a
    // converted name.
    QVERIFY(files == std::vector<std::string>({"Links.txt", bytes.substr(bytes.rfind('/') + 1)}));

    // A name that no file can have is refused, and nothing is written.
    app.dialogs.files.push_back(app.dir.path() + '/' + QChar(0xD800) + ".txt");
    Trigger(form, "SaveAs");
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QVERIFY(Names(app.dir.path()) == files);
    QVERIFY(app.Close());
    // The entry has been read, shown as text and written again, and must still hold the original
    // bytes.
    QCOMPARE(app.Read("Links.txt"), bytes + "\r\n");
}

// Such a path was written to Links.txt as two entries.
void DocumentsTest::pathWithALineBreakStaysOutOfTheRecentList() {
    AppFixture app;
    app.Write("two\nlines.txt", "text");
    TForm1& form = app.Start(app.Path("two\nlines.txt"));
    QCOMPARE(form.Memo1->Text(), "text"s);
    // Create would normally list the path it leaves. Links.txt keeps one path per line, so one
    // with a break inside is left out altogether.
    Trigger(form, "Create");
    QVERIFY(form.RecentFiles.isEmpty());
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)"}));
    QVERIFY(app.Close());
    QCOMPARE(app.Read("Links.txt"), ""s);
}

void DocumentsTest::realMessageBoxAnswersNew() {
    AppFixture app;
    TForm1& form = app.StartWithQtDialogs();
    form.show();
    form.Memo1->SetText("draft");
    BoxClicker clicker;
    clicker.button = "Нет";
    // Armed last, directly before the action whose box it answers.
    clicker.Arm();
    Trigger(form, "Create");
    QCOMPARE(clicker.shown_text, "Документ был изменен. Сохранить изменения в файле?");
    // The order of the buttons depends on the platform's style, so they are sorted before the
    // comparison.
    clicker.buttons.sort();
    QCOMPARE(clicker.buttons, QStringList({"Да", "Нет", "Отмена"}));
    QCOMPARE(form.Memo1->Text(), ""s);
    QVERIFY(!form.Document().Modified());
}

void DocumentsTest::realMessageBoxCancelsClose() {
    AppFixture app;
    TForm1& form = app.StartWithQtDialogs();
    form.show();
    form.Memo1->SetText("draft");
    BoxClicker clicker;
    clicker.button = "Отмена";
    clicker.Arm();
    // The call returns only after the clicker has pressed the button, so its result already
    // reflects the answer.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(form.Memo1->Text(), "draft"s);
    // A cancelled close must not write the settings either.
    QCOMPARE(app.Read("main.ini"), "<missing>"s);
}

QTEST_MAIN(DocumentsTest)
#include "documents_test.moc"
