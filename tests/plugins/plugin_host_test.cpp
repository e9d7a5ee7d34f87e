#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include "../app/app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/ansi.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

// A started window whose program directory holds the given probe plug-ins (built by the tests'
// CMake), with every call the plug-ins get logged to a file of the fixture.
struct PluginFixture : AppFixture {
    QString log = Path(QStringLiteral("calls.log"));

    explicit PluginFixture(const QStringList& probes, const QString& from = PROBE_DIR) {
        qputenv("PROBE_LOG", QFile::encodeName(log));
        for (const QString& probe : probes) {
            QFile::copy(from + '/' + probe, Path(probe));
        }
    }

    QStringList Calls() const {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList calls = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QFile::remove(log);
        return calls;
    }

    QStringList Captions() const {
        QStringList captions;
        for (QAction* item : form->PlugIns1->actions()) {
            captions.append(item->text());
        }
        return captions;
    }

    // Chooses the item of the plug-in whose file is `name`.
    void Choose(const QString& name) {
        const qsizetype index = form->PluginPaths.indexOf(name);
        QVERIFY2(index >= 0, qPrintable(name + " is not registered"));
        form->PlugIns1->actions().at(index)->trigger();
    }
};

// As the plug-in's C library prints it.
QString Pointer(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", object);
    return QString::fromLatin1(text);
}

}  // namespace

class PluginHostTest : public QObject {
    Q_OBJECT

private slots:
    void emptyDirectoryListsNothing() {
        PluginFixture app({});
        app.Start();
        QVERIFY(app.form->PluginPaths.isEmpty());
        QVERIFY(app.form->PlugIns1->actions().isEmpty());
    }

    // What the scan registers: only libraries that load, each with the caption it gives (none
    // for a library without the export), the names as the directory lists them.
    void scanRegistersLoadableLibraries() {
        PluginFixture app({"probe_form.so", "probe_bare.so"});
        QDir(app.dir.path()).mkdir(QStringLiteral("folder.so"));
        app.Write(QStringLiteral("notes.so"), "not a library");
        app.Write(QStringLiteral("readme.txt"), "not a plug-in");
        app.Start();
        QStringList paths = app.form->PluginPaths;
        paths.sort();
        QCOMPARE(paths, QStringList({"probe_bare.so", "probe_form.so"}));
        for (qsizetype i = 0; i < app.form->PluginPaths.size(); ++i) {
            const QString expected = app.form->PluginPaths[i] == "probe_form.so"
                                         ? QStringLiteral("Form plug-in")
                                         : QString();
            QCOMPARE(app.Captions()[i], expected);
        }
        QCOMPARE(app.Calls(), QStringList({"form name (nil)"}));
    }

    // A caption of 20,000 characters once made the PlugIns menu as wide as the screen.
    void longCaptionIsShortenedWithAnEllipsis() {
        PluginFixture app({"probe_long.so", "probe_form.so"});
        app.Start();
        const qsizetype index = app.form->PluginPaths.indexOf("probe_long.so");
        QAction* item = app.form->PlugIns1->actions().at(index);
        QVERIFY(item->text().endsWith(QChar(0x2026)));
        QVERIFY(item->text().startsWith("WWWW"));
        QCOMPARE(item->toolTip(), QString(20000, 'W'));
        QVERIFY(app.form->PlugIns1->sizeHint().width() < 1000);
        QVERIFY(app.Captions().contains("Form plug-in"));
    }

    // How many times the host asks for the object, and what it hands over.
    void answersDecideTheObject_data() {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("type_calls");
        QTest::addColumn<QString>("object");
        QTest::newRow("FORM: asked once, the main window") << "probe_form.so" << 1 << "form";
        QTest::newRow("MEMO: asked twice, the editor") << "probe_memo.so" << 2 << "memo";
        QTest::newRow("NIL: asked six times, a null pointer") << "probe_nil.so" << 6 << "null";
        QTest::newRow("Form in other letter case: six times, no call")
            << "probe_lowercase.so" << 6 << "";
        QTest::newRow("nil in other letter case: six times, no call")
            << "probe_unknown.so" << 6 << "";
    }
    void answersDecideTheObject() {
        QFETCH(QString, probe);
        QFETCH(int, type_calls);
        QFETCH(QString, object);
        PluginFixture app({probe});
        app.Start();
        app.Calls();
        app.Choose(probe);
        QStringList calls = app.Calls();
        const QString id = probe.mid(6).chopped(3);
        QCOMPARE(calls.count(id + " type (nil)"), type_calls);
        const QStringList execs = calls.filter(" exec ");
        if (object.isEmpty()) {
            QVERIFY(execs.isEmpty());
            return;
        }
        const void* expected = object == "form"   ? static_cast<void*>(app.form.get())
                               : object == "memo" ? static_cast<void*>(app.form->Memo1)
                                                  : nullptr;
        QCOMPARE(execs, QStringList({id + " exec " + Pointer(expected)}));
        QCOMPARE(calls.last(), execs.last());
    }

    void libraryWithoutExportsDoesNothing() {
        PluginFixture app({"probe_bare.so"});
        app.Start();
        app.Choose("probe_bare.so");
        QVERIFY(app.Calls().isEmpty());
        QVERIFY(app.dialogs.asked.isEmpty());
    }

    void sameCaptionRunsOwnLibrary() {
        PluginFixture app({"probe_twin_a.so", "probe_twin_b.so"});
        app.Start();
        QCOMPARE(app.Captions(), QStringList({"Twin", "Twin"}));
        app.Calls();
        for (qsizetype i = 0; i < 2; ++i) {
            app.form->PlugIns1->actions().at(i)->trigger();
            const QString id = app.form->PluginPaths[i].mid(6).chopped(3);
            QCOMPARE(app.Calls().filter(" exec "), QStringList({id + " exec (nil)"}));
        }
    }

    void libraryDeletedAfterStartDoesNothing() {
        PluginFixture app({"probe_nil.so"});
        app.Start();
        app.Calls();
        QVERIFY(QFile::remove(app.Path("probe_nil.so")));
        app.Choose("probe_nil.so");
        QVERIFY(app.Calls().isEmpty());
        QCOMPARE(app.form->PlugIns1->actions().size(), 1);
        QVERIFY(app.dialogs.asked.isEmpty());
    }

    // The editor's own functions reach the document: the change is one undo step and raises the
    // change event like a command of the editor.
    void memoPluginChangeIsOneUndoStep() {
        PluginFixture app({"probe_memo.so"});
        TForm1& form = app.Start();
        form.Memo1->SetText("one two");
        form.Document().SetModified(false);
        form.Memo1->SetSelStart(4);
        form.Memo1->SetSelLength(3);
        app.Choose("probe_memo.so");
        QCOMPARE(form.Memo1->Text(), std::string("one [\xEF\xF0\xE8\xEC\xE5\xF0]"));
        QVERIFY(form.Document().Modified());
        form.ActionManager1->Action("Cancel")->trigger();
        QCOMPARE(form.Memo1->Text(), std::string("one two"));
    }

    // A FORM plug-in that hands the window to a MEMO function changes nothing and does not
    // bring the editor down.
    void memoFunctionsRefuseAnythingButTheEditor() {
        PluginFixture app({"probe_window_as_memo.so"});
        TForm1& form = app.Start();
        form.Memo1->SetText("one two");
        app.Choose("probe_window_as_memo.so");
        QCOMPARE(form.Memo1->Text(), std::string("one two"));
    }

    // Only code that nobody but the user could have put there is loaded; the status bar counts
    // what was left out.
    void untrustedLibrariesAreLeftOut() {
        PluginFixture app({"probe_form.so"});
        QFile::copy(PROBE_DIR "/probe_nil.so", app.Path(".hidden.so"));
        QFile::copy(PROBE_DIR "/probe_nil.so", app.Path("group_writable.so"));
        QFile(app.Path("group_writable.so"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                            QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        TForm1& form = app.Start();
        QCOMPARE(form.PluginPaths, QStringList({"probe_form.so"}));
        QVERIFY2(form.StatusBar1->PanelText(1).startsWith("Не загружено модулей: 2"),
                 qPrintable(form.StatusBar1->PanelText(1)));
    }

    // A plug-in that kills the editor is named at the next start and left out until the user
    // takes it back.
    void crashedPluginIsPutAside() {
        PluginFixture app({"probe_crash.so", "probe_nil.so"});
        app.Start();
        const pid_t child = ::fork();
        if (child == 0) {
            // The test framework's own handler would report the crash; the editor has none.
            ::signal(SIGSEGV, SIG_DFL);
            app.Choose("probe_crash.so");
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
        app.form.reset();
        TForm1& form = app.Start();
        QCOMPARE(form.PluginPaths, QStringList({"probe_nil.so"}));
        QCOMPARE(app.dialogs.asked.size(), 1);
        const QString box = app.dialogs.asked[0].text;
        QVERIFY2(box.contains("probe_crash.so") && box.contains("PluginExec") &&
                     box.contains("plugins-put-aside.txt"),
                 qPrintable(box));
        // Taking it back: its line removed from the list.
        QFile::remove(app.DataDir() + "/plugins-put-aside.txt");
        app.form.reset();
        QCOMPARE(app.Start().PluginPaths.size(), 2);
    }

    void exceptionReachesTheErrorBox() {
        PluginFixture app({"probe_throws.so"});
        app.Start();
        app.Choose("probe_throws.so");
        QCOMPARE(app.dialogs.asked.size(), 1);
        QCOMPARE(app.dialogs.asked[0].text, texts::kErrorText);
    }

    void samplesWorkOnTheDocument() {
        PluginFixture app({"word_count.so", "greeting.so"}, SAMPLE_DIR);
        TForm1& form = app.Start();
        QStringList captions = app.Captions();
        captions.sort();
        QCOMPARE(captions, QStringList({"Подсчёт слов", "Приветствие"}));
        form.Memo1->SetText(ToAnsi(u"Раз два три\r\nчетыре"));
        app.Choose("word_count.so");
        form.Memo1->SetSelStart(0);
        form.Memo1->SetSelLength(7);
        app.Choose("word_count.so");
        app.Choose("greeting.so");
        QCOMPARE(app.dialogs.asked.size(), 3);
        QCOMPARE(app.dialogs.asked[0].text, QStringLiteral("Слов: 4, строк: 2, символов: 17"));
        QCOMPARE(app.dialogs.asked[1].text,
                 QStringLiteral("Слов: 2, строк: 1, символов: 7 (выделенного текста)"));
        QCOMPARE(app.dialogs.asked[2].text,
                 QStringLiteral("Привет от подключаемого модуля Orvanel!"));
        QCOMPARE(app.dialogs.asked[2].caption, texts::kMessageCaption);
    }
};

QTEST_MAIN(PluginHostTest)
#include "plugin_host_test.moc"
