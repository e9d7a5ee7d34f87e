/*
 * Checks how file associations are written to and read from the user's desktop files, both through
 * the platform functions and through the options dialog. The tests write files below an XdgHome
 * directory, act, and compare the resulting bytes or the boxes shown checked. Apply and
 * CheckedAtStart each start a new program, so what one leaves can reach the other only through
 * those files. Where xdg-mime and the other desktop tools are installed, their answers are
 * compared as well; without them those checks are left out. The directory is shared by all tests
 * and cleared before each one.
 */
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app_fixture.h"
#include "associations_fixture.h"
#include "options/options_dialog.h"
#include "platform/file_associations.h"
#include "ui/action_manager.h"
#include "xdg_home.h"

namespace {

// The answer of the real xdg-mime, or nothing when it is not installed.
std::optional<QString> XdgMimeDefault(const QString& type) {
    // No value means that the tool is not there and callers leave out their comparison; an empty
    // string means that it ran and named no default.
    const QString tool = QStandardPaths::findExecutable("xdg-mime");
    if (tool.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(tool, {"query", "default", type});
    // QProcess runs the tool beside this program, so the output is complete only after the wait.
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The desktop's default for `type` named by the user's mimeapps.list.
void WriteDefault(const XdgHome& xdg, const QString& type, const QString& exec) {
    // Two files are needed: the list names only a desktop entry, and the entry's Exec line says
    // which program that is. `exec` is written as given, so a test can try forms that Associate
    // would not write.
    XdgHome::Write(
        xdg.Applications() + '/' + kEntry,
        ("[Desktop Entry]\nType=Application\nName=Orvanel\nExec=" + exec + "\n").toUtf8());
    XdgHome::Write(xdg.Mimeapps(),
                   ("[Default Applications]\n" + type + '=' + kEntry + ";\n").toUtf8());
}

}  // namespace

class AssociationsTest : public QObject {
    Q_OBJECT

    XdgHome xdg_;

private slots:
    // Qt Test calls this before every test function and again before every row of its data, so no
    // row sees the files of the one before.
    void init() { xdg_.Clear(); }

    // Qt Test pairs a slot with the one whose name adds "_data": the latter fills the table, and
    // the former then runs once per row. Renaming one without the other breaks the pair.
    void typesFromTheSharedDatabaseOrOurOwn_data();
    void typesFromTheSharedDatabaseOrOurOwn();
    void allUncheckedAndAppliedRestoresEveryTypeAndKeepsForeignLines();
    void defaultsListEdits_data();
    void defaultsListEdits();
    void appliedTxtShowsCheckedAfterReopeningAndXdgMimeAgrees();
    void commandFormsRecognisedWhenReading_data();
    void commandFormsRecognisedWhenReading();
    void readingNeverUnchecks();
    void anyProgramPathOpensFilesThroughAPlainEntry_data();
    void anyProgramPathOpensFilesThroughAPlainEntry();
    void associationTheDesktopDoesNotFollowIsNotShownChecked();
    void ownTypesAreDeclaredInTheUsersMimePackage();
    void writeFailureStopsTheRestAndKeepsWhatWasWritten_data();
    void writeFailureStopsTheRestAndKeepsWhatWasWritten();
};

// The first five types come from the shared database. An extension it does not know gets a type
// made from its own name, so "ini" gives "text/x-orvanel-ini".
void AssociationsTest::typesFromTheSharedDatabaseOrOurOwn_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("type");
    QTest::newRow("txt") << "txt"
                         << "text/plain";
    QTest::newRow("php") << "php"
                         << "application/x-php";
    QTest::newRow("pas") << "pas"
                         << "text/x-pascal";
    QTest::newRow("log") << "log"
                         << "text/x-log";
    QTest::newRow("bak") << "bak"
                         << "application/x-trash";
    QTest::newRow("ini: unknown to the database") << "ini"
                                                  << "text/x-orvanel-ini";
    QTest::newRow("lst: unknown to the database") << "lst"
                                                  << "text/x-orvanel-lst";
    QTest::newRow("inf: unknown to the database") << "inf"
                                                  << "text/x-orvanel-inf";
}

void AssociationsTest::typesFromTheSharedDatabaseOrOurOwn() {
    QFETCH(QString, ext);
    // Without the system's database the types of txt, php, pas, log and bak cannot be expected, so
    // the rows are skipped rather than failed.
    if (!QFile::exists("/usr/share/mime/globs2")) {
        QSKIP("the shared MIME database (shared-mime-info) is not installed");
    }
    QTEST(platform::FileTypeOf(ext), "type");
}

void AssociationsTest::allUncheckedAndAppliedRestoresEveryTypeAndKeepsForeignLines() {
    // This makes the desktop entry that the list below refers to. Without it the list would name
    // an entry that starts nothing, and no box would show checked.
    platform::Associate("txt", Program());
    XdgHome::Write(xdg_.Mimeapps(),
                   "# the user's own comment\r\n"
                   "[Default Applications]\n"
                   "text/plain=orvanel-open.desktop;vim.desktop;\n"
                   "text/html=firefox.desktop;\n"
                   "application/x-php=orvanel-open.desktop;\n"
                   "text/x-log = orvanel-open.desktop\n"
                   "\n"
                   "[Added Associations]\n"
                   "text/plain=orvanel-open.desktop;vim.desktop;\n");
    // The line with blanks around its equals sign is not one xdg-mime reads; it goes all the same.
    QCOMPARE(CheckedAtStart(), QStringList({"txt", "php"}));
    // Applying with every box unchecked takes our entry out of the defaults: text/plain falls back
    // to vim.desktop, and the php and log lines, left with no program, disappear. The comment with
    // its CR, the foreign text/html line and the added associations must come through byte for
    // byte.
    QCOMPARE(Apply({}), QStringList());
    QCOMPARE(XdgHome::Read(xdg_.Mimeapps()), QByteArray("# the user's own comment\r\n"
                                                        "[Default Applications]\n"
                                                        "text/plain=vim.desktop;\n"
                                                        "text/html=firefox.desktop;\n"
                                                        "\n"
                                                        "[Added Associations]\n"
                                                        "text/plain=orvanel-open.desktop;"
                                                        "vim.desktop;\n"));
    QCOMPARE(CheckedAtStart(), QStringList());
}

// `before` and `after` are the whole of mimeapps.list, and "<missing>" stands for no file at all.
// All rows act on txt, whose type is text/plain.
void AssociationsTest::defaultsListEdits_data() {
    QTest::addColumn<bool>("associate");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray group = "[Default Applications]\n";
    QTest::newRow("associated: the file is made")
        << true << QByteArray("<missing>") << group + "text/plain=orvanel-open.desktop;\n";
    QTest::newRow("associated: ours goes before the desktop's default")
        << true << group + "text/plain=vim.desktop;\n"
        << group + "text/plain=orvanel-open.desktop;vim.desktop;\n";
    // The entry is moved, not added a second time, so it stands in the list once.
    QTest::newRow("associated: ours moves to the front")
        << true << group + "text/plain=vim.desktop;orvanel-open.desktop;\n"
        << group + "text/plain=orvanel-open.desktop;vim.desktop;\n";
    QTest::newRow("associated: new line at the end of the defaults, before the blank")
        << true << group + "text/html=firefox.desktop;\n\n[Added Associations]\nx/y=a;\n"
        << group +
               "text/html=firefox.desktop;\ntext/plain=orvanel-open.desktop;\n\n"
               "[Added Associations]\nx/y=a;\n";
    // The old last line has no line break; it must get one first, or the new group's header would
    // be joined to it.
    QTest::newRow("associated: a group of defaults is added")
        << true << QByteArray("[Added Associations]\r\nx/y=a;")
        << QByteArray("[Added Associations]\r\nx/y=a;\n") + group +
               "text/plain=orvanel-open.desktop;\n";
    QTest::newRow("associated: a CR LF line keeps its CR")
        << true << QByteArray("[Default Applications]\r\ntext/plain=vim.desktop;\r\n")
        << QByteArray("[Default Applications]\r\ntext/plain=orvanel-open.desktop;vim.desktop;\r\n");
    QTest::newRow("restored: the desktop's default comes back")
        << false << group + "text/plain=orvanel-open.desktop;vim.desktop;\n"
        << group + "text/plain=vim.desktop;\n";
    QTest::newRow("restored: a line of ours alone goes")
        << false << group + "text/html=firefox.desktop;\ntext/plain=orvanel-open.desktop;\n"
        << group + "text/html=firefox.desktop;\n";
    // The first line held our entry alone and goes, while the second keeps gedit.desktop. That
    // list had no closing semicolon and gets one as it is rewritten.
    QTest::newRow("restored: from every group of defaults")
        << false
        << group + "text/plain=orvanel-open.desktop;\n[X]\n" + group +
               "text/plain=orvanel-open.desktop;gedit.desktop\n"
        << group + "[X]\n" + group + "text/plain=gedit.desktop;\n";
    QTest::newRow("restored: another program's default stays")
        << false << group + "text/plain=vim.desktop;\n"
        << group + "text/plain=vim.desktop;\n";
    QTest::newRow("restored: no file, none made")
        << false << QByteArray("<missing>") << QByteArray("<missing>");
}

void AssociationsTest::defaultsListEdits() {
    QFETCH(bool, associate);
    QFETCH(QByteArray, before);
    if (before != "<missing>") {
        XdgHome::Write(xdg_.Mimeapps(), before);
    }
    if (associate) {
        platform::Associate("txt", Program());
    } else {
        platform::Restore("txt");
    }
    QTEST(XdgHome::Read(xdg_.Mimeapps()), "after");
    // Reading must agree with the edit just made: associated after Associate, and not associated
    // after Restore, also where there was no file or another program's default.
    QCOMPARE(platform::IsAssociated("txt", Program()), associate);
}

void AssociationsTest::appliedTxtShowsCheckedAfterReopeningAndXdgMimeAgrees() {
    XdgHome::Write(xdg_.Mimeapps(), "[Default Applications]\ntext/html=firefox.desktop;\n");
    QCOMPARE(Apply({"txt"}), QStringList());
    QCOMPARE(CheckedAtStart(), QStringList{"txt"});
    QCOMPARE(XdgHome::Read(xdg_.Mimeapps()), QByteArray("[Default Applications]\n"
                                                        "text/html=firefox.desktop;\n"
                                                        "text/plain=orvanel-open.desktop;\n"));
    // The tool is asked here, while the association still stands, and again after the restore. Its
    // answers are judged at the end, because QSKIP leaves the function and the checks that need no
    // tool should run everywhere.
    const std::optional<QString> associated = XdgMimeDefault("text/plain");

    QCOMPARE(Apply({}), QStringList());
    QCOMPARE(CheckedAtStart(), QStringList());
    const std::optional<QString> restored = XdgMimeDefault("text/plain");
    if (!associated) {
        QSKIP("xdg-mime (xdg-utils) is not installed");
    }
    QCOMPARE(*associated, kEntry);
    // After the restore the system may have a default of its own or none, so the answer need only
    // differ from our entry.
    QVERIFY2(*restored != kEntry, qPrintable(*restored));
}

// A box shows checked for one form alone: the program's exact path followed by " %f". Letter case
// counts, as it does in Linux paths, and so does each further argument.
void AssociationsTest::commandFormsRecognisedWhenReading_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("checked");
    const QString program = Program();
    QTest::newRow("the path as it is") << program + " %f" << true;
    // The desktop's query takes the first word as the program: a quoted path is none it finds.
    QTest::newRow("the path in quotes") << '"' + program + "\" %f" << false;
    QTest::newRow("the path in other letter case") << program.toUpper() + " %f" << false;
    QTest::newRow("the path in quotes, other letter case")
        << '"' + program.toUpper() + "\" %f" << false;
    QTest::newRow("another program") << "/usr/bin/vim %f" << false;
    QTest::newRow("another placeholder") << program + " %F" << false;
    QTest::newRow("an argument more") << program + " --new %f" << false;
}

void AssociationsTest::commandFormsRecognisedWhenReading() {
    QFETCH(QString, exec);
    QFETCH(bool, checked);
    WriteDefault(xdg_, "text/plain", exec);
    QCOMPARE(CheckedAtStart(), checked ? QStringList{"txt"} : QStringList());
}

// Opens the dialog twice in one running program, which CheckedAtStart cannot do. The log box is
// checked but not applied, then txt becomes associated on disk; the second opening must check txt
// and leave log as the user set it.
void AssociationsTest::readingNeverUnchecks() {
    AppFixture app;
    TForm1& form = app.Start();
    QStringList checked;
    WithOptions(form, [](TOPT& opt) { opt.ExtensionBox("log")->setChecked(true); });
    WriteDefault(xdg_, "text/plain", Program() + " %f");
    WithOptions(form, [&](TOPT& opt) {
        for (const QString& ext : kExtensions) {
            if (opt.ExtensionBox(ext)->isChecked()) {
                checked.append(ext);
            }
        }
    });
    QCOMPARE(checked, QStringList({"txt", "log"}));
}

// `launcher` tells whether the entry should name our launcher instead of the program. Each such
// folder has a character with a meaning in an Exec line or in the shell; the percent sign, for
// one, begins a placeholder such as %f.
void AssociationsTest::anyProgramPathOpensFilesThroughAPlainEntry_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("launcher");
    QTest::newRow("plain") << "orvanel" << false;
    QTest::newRow("blanks") << "my editor" << true;
    QTest::newRow("quote, dollar, grave accent, backslash") << "a\"b$c`d\\e" << true;
    QTest::newRow("apostrophe") << "it's mine" << true;
    QTest::newRow("semicolon and ampersand") << "x;rm -rf ~&" << true;
    QTest::newRow("percent sign") << "100%" << true;
    // Written as it is, this path would end the Exec line early and add a second one, "Exec=evil".
    QTest::newRow("line break") << "a\nExec=evil" << true;
}

// A program in a folder whose name needs quoting was once written into the entry in quotes,
// which the desktop's query skips: it named another program while the box showed checked. Such a
// program is started through a launcher of ours that the entry names plainly.
void AssociationsTest::anyProgramPathOpensFilesThroughAPlainEntry() {
    QFETCH(QString, folder);
    QFETCH(bool, launcher);
    // A stand-in for the editor that notes the files it is asked to open.
    const QString program = xdg_.dir.path() + "/programs/" + folder + "/orvanel";
    const QString opened = xdg_.dir.path() + "/opened.txt";
    // The script writes each argument on a line of its own to the file named by ORVANEL_OPENED, so
    // a path split at its blank would show as two lines.
    XdgHome::Write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$ORVANEL_OPENED\"\n");
    // The script must be executable before it can be started; the permissions it already has are
    // kept.
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    platform::Associate("txt", program);
    QVERIFY(platform::IsAssociated("txt", program));
    QVERIFY(platform::DesktopOpensWith("txt", program));
    // One more character makes it another program, so the whole path has to match and not just its
    // beginning.
    QVERIFY(!platform::IsAssociated("txt", program + "x"));
    const QString entry = xdg_.Applications() + '/' + kEntry;
    const QStringList lines = QString::fromUtf8(XdgHome::Read(entry)).split('\n');
    const QString started = launcher ? xdg_.DataHome() + "/Orvanel/orvanel-open" : program;
    // Collects every line that begins with Exec and expects exactly one, so a line smuggled in by
    // the folder's name would fail here.
    QCOMPARE(lines.filter(QRegularExpression("^Exec")), QStringList{"Exec=" + started + " %f"});
    // What the desktop does with the entry: starts its first word with the file.
    QProcess open;
    // Setting an environment replaces the inherited one, so the variable is added to a copy of the
    // system's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVANEL_OPENED", opened);
    open.setProcessEnvironment(environment);
    open.start(started, {"a letter.txt"});
    QVERIFY(open.waitForFinished());
    QCOMPARE(XdgHome::Read(opened), QByteArray("a letter.txt\n"));
    const std::optional<QString> answer = XdgMimeDefault("text/plain");
    if (answer) {
        QCOMPARE(*answer, kEntry);
    }
    // This check comes last because QSKIP ends the row, and the checks above do not need the
    // validator.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) {
        QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    }
    QProcess process;
    process.start(validator, {entry});
    process.waitForFinished();
    QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
}

// When the desktop follows another default first (here one of its own, read before the user's
// list), the box is not left checked, and the user is told.
void AssociationsTest::associationTheDesktopDoesNotFollowIsNotShownChecked() {
    // A desktop named "Test" has its own list, test-mimeapps.list in lower case, which is read
    // before mimeapps.list. The variable must be set before the boxes are applied.
    qputenv("XDG_CURRENT_DESKTOP", "Test");
    XdgHome::Write(xdg_.ConfigHome() + "/test-mimeapps.list",
                   "[Default Applications]\ntext/plain=other.desktop;\n");
    XdgHome::Write(xdg_.Applications() + "/other.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n");
    AppFixture app;
    TForm1& form = app.Start();
    QStringList checked;
    WithOptions(form, [&](TOPT& opt) {
        opt.ExtensionBox("txt")->setChecked(true);
        opt.ExtensionBox("php")->setChecked(true);
        opt.Button3->click();
        // The boxes are read in the same opening of the dialog, right after the click: applying
        // must itself clear txt, while php, which the other list does not name, stays checked.
        for (const QString& ext : kExtensions) {
            if (opt.ExtensionBox(ext)->isChecked()) {
                checked.append(ext);
            }
        }
    });
    // The variable and the file are removed before the comparisons, since a failing QCOMPARE
    // returns at once and would leave later tests on the "Test" desktop.
    qunsetenv("XDG_CURRENT_DESKTOP");
    QFile::remove(xdg_.ConfigHome() + "/test-mimeapps.list");
    QCOMPARE(checked, QStringList{"php"});
    // Exactly one message is expected, which also makes it valid to take the front of `asked`
    // below.
    QCOMPARE(app.dialogs.Captions(), QStringList{"Orvanel"});
    QCOMPARE(app.dialogs.asked.front().text,
             "Рабочий стол по-прежнему открывает файлы txt другой программой: их флажки сняты.");
    QCOMPARE(app.dialogs.asked.front().icon, MessageIcon::Warning);
}

void AssociationsTest::ownTypesAreDeclaredInTheUsersMimePackage() {
    QCOMPARE(Apply({"ini"}), QStringList());
    const QByteArray package = XdgHome::Read(xdg_.DataHome() + "/mime/packages/orvanel.xml");
    // Applying ini declares all three types of our own at once, but not txt, which the shared
    // database already has.
    for (const char* ext : {"ini", "lst", "inf"}) {
        QVERIFY2(package.contains(QByteArray("type=\"text/x-orvanel-") + ext + '"'), ext);
        QVERIFY2(package.contains(QByteArray("pattern=\"*.") + ext + '"'), ext);
    }
    QVERIFY(!package.contains("*.txt"));
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // The tool compiles the package into lines of weight, type and pattern, so the test looks
        // for the last two without the weight.
        QVERIFY(
            XdgHome::Read(xdg_.DataHome() + "/mime/globs2").contains("text/x-orvanel-ini:*.ini"));
    }
    // A declared type is not yet an associated one: lst and inf stay unchecked.
    QCOMPARE(CheckedAtStart(), QStringList{"ini"});
    const std::optional<QString> answer = XdgMimeDefault("text/x-orvanel-ini");
    if (answer) {
        QCOMPARE(*answer, kEntry);
    }
}

void AssociationsTest::writeFailureStopsTheRestAndKeepsWhatWasWritten_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QByteArray>("mimeapps");
    // A file where a directory must be: nothing can be written below it, even by root.
    QTest::newRow("php, the first, fails: nothing is written")
        << "data/applications" << QByteArray("<missing>");
    // The rows rely on the order in which the dialog works: php, bak, ini and then the rest. txt
    // and pas are checked too, yet they are missing from the list because they come after ini.
    QTest::newRow("ini fails: php and bak before it stay written")
        << "data/mime"
        << QByteArray("[Default Applications]\napplication/x-php=orvanel-open.desktop;\n");
}

void AssociationsTest::writeFailureStopsTheRestAndKeepsWhatWasWritten() {
    QFETCH(QString, blocked);
    QFETCH(QByteArray, mimeapps);
    XdgHome::Write(xdg_.dir.path() + '/' + blocked, "not a directory");
    // One error caption for three checked extensions shows that the work stops at the first
    // failure instead of reporting each one.
    QCOMPARE(Apply({"php", "txt", "pas"}), QStringList{"Ошибка"});
    QCOMPARE(XdgHome::Read(xdg_.Mimeapps()), mimeapps);
    QVERIFY(!QFile::exists(xdg_.DataHome() + "/mime/packages/orvanel.xml"));
}

// The macro makes the application before the test object and its XdgHome. A test that must prepare
// the MIME database before the application starts needs a main of its own, as SharedTypeTest has.
QTEST_MAIN(AssociationsTest)
#include "associations_test.moc"
