#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "associations_fixture.h"
#include "xdg_home.h"

// Extensions whose files have one MIME type share one association. Here the user's MIME
// database gives *.log the type of *.txt; it must do so before the program first reads the
// database, so this test sets it up before the application starts.
class SharedTypeTest : public QObject {
    Q_OBJECT

public:
    explicit SharedTypeTest(const XdgHome& xdg) : xdg_(xdg) {}

private slots:
    void initTestCase() { QCOMPARE(platform::FileTypeOf("log"), "text/plain"); }
    void init() { xdg_.Clear(false); }

    void extensionsOfOneTypeShareTheirAssociation_data();
    void extensionsOfOneTypeShareTheirAssociation();

private:
    const XdgHome& xdg_;
};

void SharedTypeTest::extensionsOfOneTypeShareTheirAssociation_data() {
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("reopened");
    QTest::newRow("log alone: txt shows checked too")
        << QStringList{"log"} << QStringList({"txt", "log"});
    QTest::newRow("both") << QStringList({"txt", "log"}) << QStringList({"txt", "log"});
    // "log" is written after "txt": it once restored their one type, so that checking txt
    // associated neither.
    QTest::newRow("txt alone: their one type is associated")
        << QStringList{"txt"} << QStringList({"txt", "log"});
}

void SharedTypeTest::extensionsOfOneTypeShareTheirAssociation() {
    QFETCH(QStringList, applied);
    QCOMPARE(Apply(applied), QStringList());
    QTEST(CheckedAtStart(), "reopened");
}

int main(int argc, char** argv) {
    const XdgHome xdg;
    const QString mime = xdg.DataHome() + "/mime";
    XdgHome::Write(mime + "/packages/shared-log.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                   "  <mime-type type=\"text/plain\">\n"
                   "    <glob pattern=\"*.log\" weight=\"80\"/>\n"
                   "  </mime-type>\n"
                   "</mime-info>\n");
    const QString update = QStandardPaths::findExecutable("update-mime-database");
    if (!update.isEmpty()) {
        QProcess::execute(update, {mime});
    }
    QApplication application(argc, argv);
    SharedTypeTest test(xdg);
    return QTest::qExec(&test, argc, argv);
}

#include "associations_shared_type_test.moc"
