// The command-line file while it is still being read: its first part is shown at once and may
// only be looked through; commands wait for the whole text; closing stops the reading; a file
// that changes while it is read never passes for the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/file_read_ahead.h"
#include "app/loading_document.h"
#include "app/recovery.h"
#include "app_fixture.h"
#include "buffer/recovery_journal.h"
#include "editor/rich_edit.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

using namespace std::chrono_literals;

namespace {

// Numbered Russian lines in Windows-1251 with CR LF breaks, about `size` bytes.
std::string Lines(std::size_t size) {
    std::string text;
    for (int n = 1; text.size() < size; ++n) {
        text += "\xd1\xf2\xf0\xee\xea\xe0 " + std::to_string(n) +
                " \xef\xf0\xee \xf7\xf2\xe5\xed\xe8\xe5\r\n";
    }
    return text;
}

// Holds the reading thread after each piece of the file until it is let go.
class Gate {
public:
    explicit Gate(bool held) : held_(held) {}
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Lets go after `delay`, from a thread of its own, while the test waits in a command.
    std::thread ReleaseAfter(std::chrono::milliseconds delay) {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }
    void PieceRead() {
        std::unique_lock lock(mutex_);
        ++pieces_;
        changed_.wait(lock, [this] { return !held_; });
    }
    int Pieces() {
        std::lock_guard lock(mutex_);
        return pieces_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_;
    int pieces_ = 0;
};

// The file read ahead for the window, held after its first piece until the test lets it go; let
// go when the test ends early too, so that the reading thread can be joined.
struct HeldReading {
    HeldReading(AppFixture& app, const QString& path) : ahead(path, [this] { gate.PieceRead(); }) {
        app.read_ahead = &ahead;
    }
    ~HeldReading() { gate.Release(); }

    Gate gate{true};
    TFileReadAhead ahead;
};

constexpr std::size_t kFileSize = 1 << 20;

}  // namespace

class LoadingTest : public QObject {
    Q_OBJECT

private slots:
    void firstPartIsOnlyLookedThroughUntilTheWholeIsIn();
    void commandsWaitForTheWholeText();
    void closingStopsTheReading();
    void fileChangingWhileReadIsReadAgainOrRefused_data();
    void fileChangingWhileReadIsReadAgainOrRefused();
};

void LoadingTest::firstPartIsOnlyLookedThroughUntilTheWholeIsIn() {
    AppFixture app;
    const std::string text = Lines(kFileSize);
    app.Write("big.txt", text);
    const QString path = app.Path("big.txt");
    HeldReading held(app, path);
    TForm1& form = app.Start(path);
    TRichEdit& memo = *form.Memo1;
    QTRY_VERIFY(!memo.Text().empty());
    const std::string shown = memo.Text();
    QVERIFY(shown.size() < text.size());
    QVERIFY(text.starts_with(shown));
    QVERIFY(shown.ends_with("\r\n"));
    QCOMPARE(form.StatusBar1->PanelText(1), document_texts::Loading(path));
    QVERIFY(!form.Document().Modified());

    // Keys that would edit are refused and say why; the caret still moves.
    QTest::keyClicks(&memo, "xy");
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_End);
    // Keys reach the window system's window first, on their way to the editor.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    memo.setFocus();
    std::thread in_case_it_waits = held.gate.ReleaseAfter(2s);
    QTest::keyClick(form.windowHandle(), Qt::Key_Z);
    QCOMPARE(memo.Text(), shown);
    QCOMPARE(form.StatusBar1->PanelText(1), document_texts::kStillLoading);
    QVERIFY(!form.Document().Modified());
    const int caret = memo.SelStart();
    QVERIFY(caret > 0);
    QVERIFY(form.Documents().Recovery().JournalPath().isEmpty());

    held.gate.Release();
    in_case_it_waits.join();
    QTRY_VERIFY(!form.Documents().Loading().Loading());
    QCOMPARE(memo.Text(), text);
    QCOMPARE(memo.SelStart(), caret);
    QCOMPARE(form.StatusBar1->PanelText(1), path);
    QCOMPARE(form.windowTitle(), texts::kCaptionWithFile + "big.txt");
    QVERIFY(!form.Document().Modified());
    // The load is no step to undo.
    memo.UndoLastEdit();
    QCOMPARE(memo.Text(), text);

    // The journal's base and the watch for other programs' changes are the whole file's.
    QTest::keyClicks(&memo, "x");
    QVERIFY(form.Document().Modified());
    form.Documents().Recovery().Flush();
    const QString journal = form.Documents().Recovery().JournalPath();
    QVERIFY(!journal.isEmpty());
    QFile journal_file(journal);
    QVERIFY(journal_file.open(QIODevice::ReadOnly));
    const QByteArray journal_bytes = journal_file.readAll();
    const auto read = buffer::journal::Read(journal_bytes.toStdString());
    QVERIFY(read.has_value());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(read->base.size, static_cast<std::int64_t>(text.size()));
    QCOMPARE(read->base.length, static_cast<std::int64_t>(text.size()));
    QCOMPARE(read->base.inode, static_cast<std::uint64_t>(info.st_ino));
    Trigger(form, "Save");
    QVERIFY(app.dialogs.asked.isEmpty());
    const auto at = static_cast<std::size_t>(caret);
    QCOMPARE(app.Read("big.txt"), text.substr(0, at) + 'x' + text.substr(at));
}

// A command given while the text is coming in acts on all of it: a save never writes the first
// part over the file.
void LoadingTest::commandsWaitForTheWholeText() {
    AppFixture app;
    const std::string text = Lines(kFileSize);
    app.Write("big.txt", text);
    HeldReading held(app, app.Path("big.txt"));
    TForm1& form = app.Start(app.Path("big.txt"));
    QTRY_VERIFY(!form.Memo1->Text().empty());
    std::thread releaser = held.gate.ReleaseAfter(200ms);
    Trigger(form, "Save");
    releaser.join();
    QVERIFY(!form.Documents().Loading().Loading());
    QCOMPARE(form.Memo1->Text(), text);
    QCOMPARE(app.Read("big.txt"), text);
    QVERIFY(app.dialogs.asked.isEmpty());
}

void LoadingTest::closingStopsTheReading() {
    AppFixture app;
    const std::string text = Lines(kFileSize);
    app.Write("big.txt", text);
    HeldReading held(app, app.Path("big.txt"));
    TForm1& form = app.Start(app.Path("big.txt"));
    QTRY_VERIFY(!form.Memo1->Text().empty());
    std::thread releaser = held.gate.ReleaseAfter(100ms);
    QVERIFY(app.Close());
    releaser.join();
    QVERIFY(!form.Documents().Loading().Loading());
    // The reading stopped after the piece it was in.
    QCOMPARE(held.gate.Pieces(), 1);
    QVERIFY(app.dialogs.asked.isEmpty());
    QCOMPARE(app.Read("big.txt"), text);
}

void LoadingTest::fileChangingWhileReadIsReadAgainOrRefused_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("cut once while read: read again, as it is now") << 1 << true;
    QTest::newRow("written to all the while: refused, as a failed open") << 1000 << false;
}

void LoadingTest::fileChangingWhileReadIsReadAgainOrRefused() {
    QFETCH(int, changes);
    QFETCH(bool, loaded);
    AppFixture app;
    const std::string text = Lines(kFileSize);
    const std::string cut = text.substr(0, text.rfind("\r\n", text.size() / 3) + 2);
    app.Write("big.txt", text);
    const QString path = app.Path("big.txt");
    int changed = 0;
    // Another program rewrites the file in place while it is read: a new beginning, and a
    // different length each time.
    TFileReadAhead ahead(path, [&] {
        if (changed < changes) {
            ++changed;
            const auto length = static_cast<off_t>(cut.size() - 2 * (changed % 2));
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd < 0 || ::pwrite(fd, "NEW!", 4, 0) != 4 || ::ftruncate(fd, length) != 0) {
                std::abort();
            }
            ::close(fd);
        }
    });
    app.read_ahead = &ahead;
    TForm1& form = app.Start(path);
    QTRY_VERIFY(!form.Documents().Loading().Loading());
    QVERIFY(!form.Document().Modified());
    if (loaded) {
        QCOMPARE(form.Memo1->Text(), "NEW!" + cut.substr(4, cut.size() - 6));
        QVERIFY(app.dialogs.asked.isEmpty());
        QCOMPARE(form.Document().FileName(), path);
        return;
    }
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    QVERIFY(app.dialogs.asked.front().text.contains("Файл изменился, пока его читали"));
    QCOMPARE(form.Memo1->Text(), std::string());
    // The document is not bound to the file, whose text it does not hold.
    QVERIFY(form.Document().FileName().isEmpty());
    QCOMPARE(form.StatusBar1->PanelText(1), texts::kNewDocument);
}

QTEST_MAIN(LoadingTest)
#include "loading_test.moc"
