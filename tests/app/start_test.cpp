// What the program starts with: the command line, which Qt never sees, and a file larger than
// the memory the program may have, tried in a child whose address space is limited.
#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/document_state.h"

namespace {

// 3 GiB, well above the 1200 MiB of address space the child gets. The LL suffix matters: 3 << 30
// does not fit in a 32-bit int.
constexpr qint64 kHugeFile = 3LL << 30;

// Qt as the program gives it its arguments; with `raw`, as Qt would take them itself.
int RunArgumentsChild(char** argv, bool raw) {
    char* given[] = {argv[0], const_cast<char*>("-reverse"), nullptr};
    // QApplication keeps a reference to the count it is given, so the count and the argument array
    // are declared before it and outlive it.
    int raw_argc = 2;
    QtArguments qt(given);
    QApplication application(raw ? raw_argc : qt.argc, raw ? given : qt.argv);
    // The exit code carries the answer to the parent: 1 when Qt took "-reverse" and mirrored the
    // layout, 0 when it did not.
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0;
}

// Opening and inserting a file too large for the memory left: both refused with a box, and the
// document stays as it was.
int RunHugeFileChild(char** argv) {
    // A count of 1 shows Qt the program's name alone and keeps the child's own switch and path
    // from it.
    int argc = 1;
    QApplication application(argc, argv);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetText("kept text");
    app.dialogs.answers = {MessageAnswer::No};
    const QString huge = QString::fromLocal8Bit(argv[2]);
    // The same file is queued twice, once for each of the two commands below.
    app.dialogs.files = {huge, huge};
    Trigger(form, "Openq");
    Trigger(form, "PaseFromFile");
    int refused = 0;
    for (const auto& asked : app.dialogs.asked) {
        // Only boxes with the refusal text count, so another question asked on the way does not
        // disturb the total of 2. Each text goes to stderr, which the parent prints if the child
        // fails.
        refused += asked.text.contains(QStringLiteral("слишком велик")) ? 1 : 0;
        std::fprintf(stderr, "asked: %s\n", qPrintable(asked.text));
    }
    const bool kept = form.Memo1->Text() == "kept text" && form.Document().FileName().isEmpty();
    return refused == 2 && kept ? 0 : 1;
}

}  // namespace

class StartTest : public QObject {
    Q_OBJECT

private slots:
    void firstArgumentIsTheFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("-reverse") << QStringList({"-reverse"}) << "-reverse";
        QTest::newRow("--reverse") << QStringList({"--reverse"}) << "--reverse";
        QTest::newRow("-style=windows") << QStringList({"-style=windows"}) << "-style=windows";
        // A leading "--" is dropped and what follows is taken as it stands, even a second "--";
        // with nothing after it the name is empty.
        QTest::newRow("-- -foo.txt") << QStringList({"--", "-foo.txt"}) << "-foo.txt";
        QTest::newRow("-foo.txt") << QStringList({"-foo.txt"}) << "-foo.txt";
        QTest::newRow("-- --") << QStringList({"--", "--"}) << "--";
        QTest::newRow("a name with a blank")
            << QStringList({"my letter.txt", "other.txt"}) << "my letter.txt";
        QTest::newRow("nothing") << QStringList() << "";
        QTest::newRow("-- alone") << QStringList({"--"}) << "";
    }

    void firstArgumentIsTheFile() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        // The first entry takes the place of the program's name, which must not be returned as the
        // file.
        std::vector<QByteArray> bytes = {"orvanel"};
        for (const QString& argument : arguments) {
            bytes.push_back(argument.toUtf8());
        }
        // The pointers lead into `bytes`, so that list must be complete before they are taken. The
        // closing null is not counted: "--" and "-foo.txt" give a count of 3 and an array of 4.
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        QCOMPARE(CommandLineFile(static_cast<int>(bytes.size()), argv.data()), file);
    }

    // Qt would take "-reverse" and mirror the window; given the program's name alone, it does
    // not.
    void qtTakesNoOption() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--arguments-child"});
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);
        // The control run: with the raw arguments the same option must mirror the layout, or the 0
        // above would prove nothing.
        child.start(QCoreApplication::applicationFilePath(), {"--raw-arguments-child"});
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 1);
    }

    void fileLargerThanTheMemoryIsRefused() {
        if (QStandardPaths::findExecutable("prlimit").isEmpty()) {
            QSKIP("prlimit is not installed");
        }
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's shadow memory does not fit in an address-space limit");
#endif
        QTemporaryDir dir;
        const QString huge = dir.filePath("huge.txt");
        const int fd = ::open(QFile::encodeName(huge), O_WRONLY | O_CREAT, 0600);
        // Extending an empty file with ftruncate sets its size without writing data, so on file
        // systems with sparse files it takes hardly any disk space.
        QVERIFY(fd >= 0 && ::ftruncate(fd, kHugeFile) == 0);
        ::close(fd);
        QProcess child;
        // prlimit sets the limit and then runs this same program under it, so the test process
        // itself stays unlimited. 1200 << 20 is 1258291200 bytes; "--" ends prlimit's own options.
        child.start("prlimit",
                    {"--as=" + QString::number(1200LL << 20), "--",
                     QCoreApplication::applicationFilePath(), "--huge-file-child", huge});
        QVERIFY(child.waitForFinished(60000));
        // A crash must fail too, so the exit status is checked besides the code.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
    }
};

// The child modes are picked before a QApplication exists, since each builds its own and a process
// may hold only one at a time. Any other command line goes on to the tests.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--arguments-child") == 0) {
        return RunArgumentsChild(argv, false);
    }
    if (argc == 2 && std::strcmp(argv[1], "--raw-arguments-child") == 0) {
        return RunArgumentsChild(argv, true);
    }
    if (argc == 3 && std::strcmp(argv[1], "--huge-file-child") == 0) {
        return RunHugeFileChild(argv);
    }
    QApplication application(argc, argv);
    StartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_test.moc"
