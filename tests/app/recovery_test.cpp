// Unsaved text that survives a kill, and another program's change to the file, with the real
// main window: the editor runs as a child process of this test, is typed into and killed, and
// the next start is this test's own window.
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <random>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/external_change.h"
#include "app/recovery.h"
#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "platform/termination_request.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"

namespace {

const std::string kBase = "base line\r\n";
const QString kTyped = QStringLiteral("typed words ");

// The letters the typing child types, one after another, without end.
char TypedLetter(int n) {
    return static_cast<char>('a' + n % 26);
}

// The editor as a user runs it: started on a file, typed into, then left running until killed.
int RunChild(char** argv) {
    int argc = 1;
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    ScriptedDialogs dialogs;
    // The close question that a termination request brings is answered Cancel: the window stays
    // until the kill.
    dialogs.answers = {MessageAnswer::Cancel};
    StartOptions options;
    options.program_dir = QString::fromLocal8Bit(argv[3]);
    options.user_data_dir = QString::fromLocal8Bit(argv[4]);
    options.command_line_file = QString::fromLocal8Bit(argv[5]);
    options.dialogs = &dialogs;
    TForm1 form(options);
    form.CreateDialogs();
    form.show();
    platform::OnTerminationRequest(&form, [&form] {
        form.Documents().Recovery().Flush();
        form.close();
    });
    QTimer typing;
    int typed = 0;
    if (mode == "typing") {
        QObject::connect(&typing, &QTimer::timeout, &form, [&] {
            const char letter[2] = {TypedLetter(typed++), 0};
            QTest::keyClicks(form.Memo1, letter);
        });
        typing.start(2);
    } else {
        QTest::keyClicks(form.Memo1, kTyped);
    }
    if (mode == "save") {
        Trigger(form, "Save");
    }
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

// Starts the child editor in `mode` on the fixture's doc.txt and waits until it has typed.
void StartChild(QProcess& child, const AppFixture& app, const QString& mode) {
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", mode, app.dir.path() + '/', app.DataDir(), app.Path("doc.txt")});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine()) {
        QVERIFY2(child.waitForReadyRead(10000), "the editor did not start");
    }
}

void Kill(QProcess& child, int signal) {
    ::kill(static_cast<pid_t>(child.processId()), signal);
}

QStringList Journals(const AppFixture& app) {
    return QDir(app.DataDir() + "/recovery").entryList({"*.journal"}, QDir::Files);
}

// Starts the window as the program does, up to where it offers what a killed one left.
TForm1& StartAndOffer(AppFixture& app, const QString& file = QString()) {
    TForm1& form = app.Start(file);
    QCoreApplication::processEvents();
    return form;
}

// Types into a started window and lets the recovery reach the disk, as a second of waiting does.
void TypeAndWait(TForm1& form, const QString& text) {
    QTest::keyClicks(form.Memo1, text);
    QTest::qWait(1300);
}

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void killedEditorOffersItsText_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGKILL a second after typing") << "kill";
        QTest::newRow("SIGTERM, then SIGKILL at the close question") << "term";
        QTest::newRow("SIGKILL after a save: nothing offered") << "save";
        QTest::newRow("SIGKILL at a random moment while typing, 1") << "typing";
        QTest::newRow("SIGKILL at a random moment while typing, 2") << "typing";
        QTest::newRow("SIGKILL at a random moment while typing, 3") << "typing";
    }

    void killedEditorOffersItsText() {
        QFETCH(QString, mode);
        AppFixture app;
        app.Write("doc.txt", kBase);
        QProcess child;
        StartChild(child, app, mode);
        if (mode == "kill") {
            QTest::qWait(1500);
        } else if (mode == "term") {
            // Well within the second a burst of typing waits: the request writes it at once.
            Kill(child, SIGTERM);
            QTest::qWait(500);
        } else if (mode == "typing") {
            static std::mt19937 random(1220);
            QTest::qWait(1500 + static_cast<int>(random() % 1500));
        }
        Kill(child, SIGKILL);
        QVERIFY(child.waitForFinished());

        if (mode == "save") {
            StartAndOffer(app);
            QVERIFY(app.dialogs.chose_among.isEmpty());
            QCOMPARE(app.Read("doc.txt"), kTyped.toStdString() + kBase);
            QVERIFY(Journals(app).isEmpty());
            return;
        }
        app.dialogs.choices = {document_texts::kRestore};
        TForm1& form = StartAndOffer(app);
        QCOMPARE(app.dialogs.chose_among.size(), 1);
        QVERIFY(app.dialogs.chose_among[0].text.contains("doc.txt"));
        QCOMPARE(app.dialogs.chose_among[0].buttons,
                 QStringList(
                     {document_texts::kRestore, document_texts::kDelete, document_texts::kLater}));
        const std::string text = form.Memo1->Text();
        if (mode == "typing") {
            // What was typed up to a moment before the kill, letter for letter.
            QVERIFY2(text.ends_with(kBase) && text.size() > kBase.size(), text.c_str());
            for (std::size_t i = 0; i < text.size() - kBase.size(); ++i) {
                QCOMPARE(text[i], TypedLetter(static_cast<int>(i)));
            }
        } else {
            QCOMPARE(text, kTyped.toStdString() + kBase);
        }
        QVERIFY(form.Document().Modified());
        QCOMPARE(form.Document().FileName(), app.Path("doc.txt"));
        // Saving the recovered text keeps it and leaves nothing to offer.
        Trigger(form, "Save");
        QCOMPARE(app.Read("doc.txt"), text);
        QVERIFY(Journals(app).isEmpty());
    }

    // "Позже" keeps the recovery for the next start, "Удалить" removes it.
    void laterKeepsAndDeleteRemoves() {
        AppFixture app;
        app.Write("doc.txt", kBase);
        TypeAndWait(app.Start(app.Path("doc.txt")), kTyped);
        app.form.reset();
        app.dialogs.choices = {document_texts::kLater};
        QCOMPARE(StartAndOffer(app).Memo1->Text(), std::string());
        QCOMPARE(Journals(app).size(), 1);
        app.form.reset();
        app.dialogs.choices = {document_texts::kDelete};
        StartAndOffer(app);
        QVERIFY(Journals(app).isEmpty());
        QVERIFY(QDir(app.DataDir() + "/recovery").entryList(QDir::Files).isEmpty());
        app.form.reset();
        app.dialogs.chose_among.clear();
        StartAndOffer(app);
        QVERIFY(app.dialogs.chose_among.isEmpty());
    }

    // The user's own No at the close gives the text up.
    void noAtTheCloseRemovesTheRecovery() {
        AppFixture app;
        TypeAndWait(app.Start(), kTyped);
        QCOMPARE(Journals(app).size(), 1);
        app.dialogs.answers = {MessageAnswer::No};
        QVERIFY(app.Close());
        QVERIFY(Journals(app).isEmpty());
    }

    // The file changed after the editor died: the box says so, and the text comes back from the
    // copy of the file kept beside the journal.
    void fileChangedSinceStillRecovers() {
        AppFixture app;
        app.Write("doc.txt", kBase);
        TypeAndWait(app.Start(app.Path("doc.txt")), kTyped);
        app.form.reset();
        app.Write("doc.txt", "another program's text\r\n");
        app.dialogs.choices = {document_texts::kRestore};
        TForm1& form = StartAndOffer(app);
        QCOMPARE(app.dialogs.chose_among.size(), 1);
        QVERIFY(app.dialogs.chose_among[0].text.contains(document_texts::kRecoveryFileChanged));
        QCOMPARE(form.Memo1->Text(), kTyped.toStdString() + kBase);
        QVERIFY(form.Document().Modified());
    }

    void recoveryKeepsToTheUser() {
        AppFixture app;
        TypeAndWait(app.Start(), kTyped);
        const QString dir = app.DataDir() + "/recovery";
        QCOMPARE(QFileInfo(dir).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
        const QString journal = dir + '/' + Journals(app).front();
        QCOMPARE(QFileInfo(journal).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    }

    // Another program's change to the open file.
    void externalChange_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("status");
        const std::string mine = kTyped.toStdString() + kBase;
        const std::string theirs = "their text\r\n";
        QTest::newRow("rewrite, unmodified: read again")
            << false << "rewrite"
            << "" << theirs << document_texts::kReloaded;
        QTest::newRow("mv over the file, unmodified: read again")
            << false << "mv"
            << "" << theirs << document_texts::kReloaded;
        QTest::newRow("delete: noted") << false << "delete"
                                       << "" << kBase << document_texts::kDeletedOnDisk;
        QTest::newRow("touch only: the same text, nothing said") << false << "touch"
                                                                 << "" << kBase << "";
        QTest::newRow("rewrite, modified, read again")
            << true << "rewrite" << document_texts::kReload << theirs << "";
        QTest::newRow("rewrite, modified, keep mine")
            << true << "rewrite" << document_texts::kKeepMine << mine << "";
    }

    void externalChange() {
        QFETCH(bool, modified);
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(std::string, text);
        QFETCH(QString, status);
        AppFixture app;
        app.Write("doc.txt", kBase);
        TForm1& form = app.Start(app.Path("doc.txt"));
        if (modified) {
            QTest::keyClicks(form.Memo1, kTyped);
        }
        QTest::qWait(20);
        const QString doc = app.Path("doc.txt");
        if (change == "rewrite") {
            app.Write("doc.txt", "their text\r\n");
        } else if (change == "mv") {
            app.Write("new.txt", "their text\r\n");
            QVERIFY(::rename(QFile::encodeName(app.Path("new.txt")), QFile::encodeName(doc)) == 0);
        } else if (change == "delete") {
            QFile::remove(doc);
        } else {
            QFile file(doc);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        }
        if (!answer.isEmpty()) {
            app.dialogs.choices = {answer};
        }
        form.Documents().ExternalChange().CheckNow();
        QVERIFY(app.dialogs.choices.empty());
        QCOMPARE(form.Memo1->Text(), text);
        if (change == "touch") {
            QCOMPARE(form.StatusBar1->PanelText(1), doc);
        }
        if (!status.isEmpty()) {
            QCOMPARE(form.StatusBar1->PanelText(1), status);
        }
        if (answer == document_texts::kReload) {
            // The reload is one step: undo brings the edits back.
            form.Memo1->UndoLastEdit();
            QCOMPARE(form.Memo1->Text(), kTyped.toStdString() + kBase);
        }
        if (change != "delete") {
            // Once seen, the change is not asked about again, and saving overwrites nothing
            // unseen.
            Trigger(form, "Save");
            QVERIFY(app.dialogs.chose_among.size() <= 1);
            QCOMPARE(app.Read("doc.txt"), form.Memo1->Text());
        } else {
            Trigger(form, "Save");
            QCOMPARE(app.Read("doc.txt"), kBase);
        }
    }

    // Shift+Alt+R changes the file's attributes, and with them its stamp: that is the program's
    // own doing, and asks nothing.
    void ownAttributeChangeIsNoOtherProgramsChange() {
        AppFixture app;
        app.Write("doc.txt", kBase);
        TForm1& form = app.Start(app.Path("doc.txt"));
        QTest::keyClicks(form.Memo1, kTyped);
        QTest::qWait(20);
        QTest::keyClick(form.Memo1, Qt::Key_R, Qt::ShiftModifier | Qt::AltModifier);
        form.Documents().ExternalChange().CheckNow();
        QVERIFY(app.dialogs.chose_among.isEmpty());
        QTest::keyClick(form.Memo1, Qt::Key_R, Qt::ShiftModifier | Qt::AltModifier);
    }

    // The file changes while the save-changes question is open: the save asks before it
    // overwrites, and "Отмена" keeps both the window and the other program's text.
    void changeDuringTheSaveQuestion() {
        AppFixture app;
        app.Write("doc.txt", kBase);
        TForm1& form = app.Start(app.Path("doc.txt"));
        QTest::keyClicks(form.Memo1, kTyped);
        QTest::qWait(20);
        app.dialogs.answers = {MessageAnswer::Yes};
        app.dialogs.while_asking = [&] { app.Write("doc.txt", "their text\r\n"); };
        app.dialogs.choices = {document_texts::kCancel};
        QVERIFY(!app.Close());
        QCOMPARE(app.dialogs.chose_among.size(), 1);
        QCOMPARE(app.dialogs.chose_among[0].buttons,
                 QStringList({document_texts::kOverwrite, document_texts::kCancel}));
        QCOMPARE(app.Read("doc.txt"), std::string("their text\r\n"));
        QVERIFY(form.Document().Modified());
        app.dialogs.answers = {MessageAnswer::Yes};
        app.dialogs.choices = {document_texts::kOverwrite};
        QVERIFY(app.Close());
        QCOMPARE(app.Read("doc.txt"), kTyped.toStdString() + kBase);
    }
};

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv);
    }
    QApplication application(argc, argv);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "recovery_test.moc"
