// Unsaved text that survives a kill, and another program's change to the file, with the real
// main window: the editor runs as a child process of this test, is typed into and killed, and
// the next start is this test's own window.
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/external_change.h"
#include "app/format_commands.h"
#include "app/recovery.h"
#include "app_fixture.h"
#include "buffer/recovery_journal.h"
#include "editor/rich_edit.h"
#include "platform/safe_file.h"
#include "platform/termination_request.h"
#include "transform/file_format.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"

namespace {

const std::string kBase = "base line\r\n";
const QString kTyped = QStringLiteral("typed words ");

// A sample in another encoding, made by iconv.
std::string Iconv(const char* to, const std::string& utf8) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", to});
    iconv.write(utf8.data(), static_cast<qint64>(utf8.size()));
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput().toStdString();
}

bool HaveIconv() {
    return !QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty();
}

std::string WithCrLf(const std::string& text) {
    return QString::fromStdString(text).replace("\n", "\r\n").toStdString();
}

const std::string kLetter =
    "Вчера вечером мы долго гуляли по набережной.\n"
    "Погода стояла тёплая, хотя по утрам над рекой поднимался туман.\n";
// Text typed into the document before its first line.
const std::string kTypedRussian = "новое ";
// Short DOS-866 texts that detection does not take for DOS-866: the user reopens them in it.
const std::string kShort866 = "Да, завтра.\n";
const std::string kOther866 = "ДА\n";

std::optional<transform::Encoding> EncodingNamed(const QString& name) {
    for (const transform::Encoding encoding : transform::AllEncodings()) {
        if (QString::fromUtf8(transform::EncodingName(encoding)) == name) {
            return encoding;
        }
    }
    return std::nullopt;
}

// The document's format as its status panel shows it.
QString FormatShown(TForm1& form) {
    return TFormatCommands::PanelText(form.Document().Format(), form.Document().MixedBreaks(),
                                      !form.Document().FormatNote().isEmpty());
}

// What the format child does before it is killed, from "key=value;..." ("reopen=DOS-866",
// "save=UTF-8", "bom", "breaks=LF", "type=text").
void DoFormatActions(TForm1& form, const QString& actions) {
    for (const QString& action : actions.split(';', Qt::SkipEmptyParts)) {
        const QString key = action.section('=', 0, 0);
        const QString value = action.section('=', 1);
        if (key == "reopen") {
            form.Formats().ReopenIn(*EncodingNamed(value));
        } else if (key == "save") {
            form.Formats().SaveIn(*EncodingNamed(value));
        } else if (key == "bom") {
            form.Formats().SetByteOrderMark(true);
        } else if (key == "breaks") {
            for (const transform::LineBreaks breaks : transform::AllLineBreaks()) {
                if (QString::fromUtf8(transform::LineBreaksName(breaks)) == value) {
                    form.Formats().SetLineBreaks(breaks);
                }
            }
        } else if (key == "type") {
            form.Memo1->SetSelStart(0);
            for (const QChar c : value) {
                QTest::sendKeyEvent(QTest::Click, form.Memo1, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
}

// The letters the typing child types, one after another, without end.
char TypedLetter(int n) {
    return static_cast<char>('a' + n % 26);
}

// The editor as a user runs it: started on a file, typed into, then left running until killed.
int RunChild(char** argv) {
    int argc = 1;
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString actions = argv[6] != nullptr ? QString::fromLocal8Bit(argv[6]) : QString();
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
    } else if (mode == "format") {
        DoFormatActions(form, actions);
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
void StartChild(QProcess& child, const AppFixture& app, const QString& mode,
                const QString& actions = QString()) {
    QStringList arguments = {"--child", mode, app.dir.path() + '/', app.DataDir(),
                             app.Path("doc.txt")};
    if (!actions.isEmpty()) {
        arguments.append(actions);
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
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

    // A killed editor's document comes back in its file's own form: the text read in the
    // encoding it was open in (detected, or chosen by the user over detection), and saved in
    // that format, or in the one the user chose for the next save.
    void killedEditorRecoversTheFileInItsOwnForm_data() {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::string>("saved");
        if (!HaveIconv()) {
            QSKIP("iconv is not installed: the files are made with it");
        }
        const std::string typed = kTypedRussian + kLetter;
        const std::string type = "type=" + kTypedRussian;
        const std::string letter_crlf = WithCrLf(kLetter);
        const std::string typed_crlf = WithCrLf(typed);
        QTest::newRow("UTF-8 LF, edited") << kLetter << QString::fromStdString(type)
                                          << Iconv("CP1251", typed_crlf) << "UTF-8 · LF" << typed;
        QTest::newRow("KOI8-R, edited")
            << Iconv("KOI8-R", letter_crlf) << QString::fromStdString(type)
            << Iconv("CP1251", typed_crlf) << "KOI8-R · CR LF" << Iconv("KOI8-R", typed_crlf);
        QTest::newRow("DOS-866, reopened so by the user, edited")
            << Iconv("CP866", kShort866) << QString::fromStdString("reopen=DOS-866;" + type)
            << Iconv("CP1251", WithCrLf(kTypedRussian + kShort866)) << "DOS-866 · LF"
            << Iconv("CP866", kTypedRussian + kShort866);
        QTest::newRow("UTF-16 LE with its mark, edited")
            << "\xFF\xFE" + Iconv("UTF-16LE", letter_crlf) << QString::fromStdString(type)
            << Iconv("CP1251", typed_crlf) << "UTF-16 LE с BOM · CR LF"
            << "\xFF\xFE" + Iconv("UTF-16LE", typed_crlf);
        QTest::newRow("KOI8-R to be saved as UTF-8 with its mark, nothing typed")
            << Iconv("KOI8-R", letter_crlf) << "save=UTF-8;bom" << Iconv("CP1251", letter_crlf)
            << "UTF-8 с BOM · CR LF"
            << "\xEF\xBB\xBF" + letter_crlf;
        QTest::newRow("UTF-8 CR LF to be saved with LF, edited")
            << letter_crlf << QString::fromStdString("breaks=LF;" + type)
            << Iconv("CP1251", typed_crlf) << "UTF-8 · LF" << typed;
    }

    void killedEditorRecoversTheFileInItsOwnForm() {
        QFETCH(std::string, file);
        QFETCH(QString, actions);
        QFETCH(std::string, text);
        QFETCH(QString, shown);
        QFETCH(std::string, saved);
        if (actions.contains("reopen=DOS-866")) {
            // Detection alone would read it otherwise: the user's choice is what is kept.
            QVERIFY(transform::DetectEncoding(file).encoding != transform::Encoding::kDos866);
        }
        AppFixture app;
        app.Write("doc.txt", file);
        QProcess child;
        StartChild(child, app, "format", actions);
        QTest::qWait(1500);
        Kill(child, SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(app.Read("doc.txt"), file);

        app.dialogs.choices = {document_texts::kRestore};
        TForm1& form = StartAndOffer(app);
        QCOMPARE(app.dialogs.chose_among.size(), 1);
        QCOMPARE(form.Memo1->Text(), text);
        QCOMPARE(FormatShown(form), shown);
        QVERIFY(form.Document().Modified());
        Trigger(form, "Save");
        QCOMPARE(app.Read("doc.txt"), saved);
        QVERIFY(Journals(app).isEmpty());
    }

    // A journal of an older build names no format: its base is read in the encoding detection
    // finds, as that build read it, and the document keeps that format.
    void olderJournalWithoutFormatReadsTheBaseAsDetected() {
        if (!HaveIconv()) {
            QSKIP("iconv is not installed: the text is made with it");
        }
        AppFixture app;
        app.Write("doc.txt", kLetter);
        const platform::FileStamp stamp = platform::StampOf(app.Path("doc.txt").toStdString());
        buffer::journal::Base base;
        base.path = app.Path("doc.txt").toStdString();
        base.exists = true;
        base.device = stamp.device;
        base.inode = stamp.inode;
        base.size = stamp.size;
        base.modified_ns = stamp.modified_ns;
        base.changed_ns = stamp.changed_ns;
        const std::string text = Iconv("CP1251", WithCrLf(kLetter));
        base.length = static_cast<std::int64_t>(text.size());
        QVERIFY(QDir().mkpath(app.DataDir() + "/recovery"));
        QFile journal(app.DataDir() + "/recovery/20260101-000000-1-0.journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        const std::string bytes =
            buffer::journal::EncodeStart(base) + buffer::journal::EncodeEdit(0, 0, "x");
        journal.write(bytes.data(), static_cast<qint64>(bytes.size()));
        journal.close();
        app.dialogs.choices = {document_texts::kRestore};
        TForm1& form = StartAndOffer(app);
        QCOMPARE(form.Memo1->Text(), "x" + text);
        QCOMPARE(FormatShown(form), QStringLiteral("UTF-8 · LF"));
        Trigger(form, "Save");
        QCOMPARE(app.Read("doc.txt"), "x" + kLetter);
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

    // Another program rewrites the open, unmodified file: in the encoding the document is in,
    // it is read in that encoding, even one the user chose over detection; in another one that
    // its first bytes are sure of, in that one. Saving then gives the other program's bytes back.
    void externalRewriteKeepsOrFindsTheFormat_data() {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<QString>("reopen");
        QTest::addColumn<std::string>("rewritten");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("shown");
        if (!HaveIconv()) {
            QSKIP("iconv is not installed: the files are made with it");
        }
        const std::string letter_crlf = WithCrLf(kLetter);
        QTest::newRow("reopened as DOS-866, rewritten in DOS-866: stays DOS-866")
            << Iconv("CP866", kShort866) << "DOS-866" << Iconv("CP866", kOther866)
            << Iconv("CP1251", WithCrLf(kOther866)) << "DOS-866 · LF";
        QTest::newRow("UTF-8, rewritten in Latin letters alone: stays UTF-8")
            << kLetter << "" << std::string("plain words\n") << std::string("plain words\r\n")
            << "UTF-8 · LF";
        QTest::newRow("UTF-16 LE with its mark, rewritten without one: stays UTF-16 LE")
            << "\xFF\xFE" + Iconv("UTF-16LE", letter_crlf) << "" << Iconv("UTF-16LE", kLetter)
            << Iconv("CP1251", letter_crlf) << "UTF-16 LE · LF";
        QTest::newRow("KOI8-R, rewritten as UTF-8: found anew")
            << Iconv("KOI8-R", letter_crlf) << "" << kLetter << Iconv("CP1251", letter_crlf)
            << "UTF-8 · LF";
        QTest::newRow("reopened as DOS-866, rewritten as UTF-16 BE with its mark: found anew")
            << Iconv("CP866", kShort866) << "DOS-866"
            << "\xFE\xFF" + Iconv("UTF-16BE", kLetter) << Iconv("CP1251", letter_crlf)
            << "UTF-16 BE с BOM · LF";
        QTest::newRow("UTF-8, rewritten in Windows-1251: read as Windows-1251, not as it is")
            << kLetter << "" << Iconv("CP1251", letter_crlf) << Iconv("CP1251", letter_crlf)
            << "Windows-1251 · CR LF";
    }

    void externalRewriteKeepsOrFindsTheFormat() {
        QFETCH(std::string, file);
        QFETCH(QString, reopen);
        QFETCH(std::string, rewritten);
        QFETCH(std::string, text);
        QFETCH(QString, shown);
        AppFixture app;
        app.Write("doc.txt", file);
        TForm1& form = app.Start(app.Path("doc.txt"));
        if (!reopen.isEmpty()) {
            if (shown.startsWith(reopen)) {
                // Detection alone would read the new text otherwise.
                QVERIFY(transform::DetectEncoding(rewritten).encoding != *EncodingNamed(reopen));
            }
            form.Formats().ReopenIn(*EncodingNamed(reopen));
        }
        QTest::qWait(20);
        app.Write("doc.txt", rewritten);
        form.Documents().ExternalChange().CheckNow();
        QCOMPARE(form.Memo1->Text(), text);
        QCOMPARE(FormatShown(form), shown);
        QVERIFY(!form.Document().Modified());
        Trigger(form, "Save");
        QCOMPARE(app.Read("doc.txt"), rewritten);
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
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv);
    }
    QApplication application(argc, argv);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "recovery_test.moc"
