/*
 * Checks the recent files submenu with its Links.txt store, the caret panel, the selection
 * commands and a hidden key sequence by driving a real main window. The path is usually the same:
 * files go into the fixture's directory, Start opens the window on them, actions or key events act
 * on it, and the menu, panels, recorded dialogs or files are compared. Close comes before
 * Links.txt is compared, since the list is read back from disk after the window has closed.
 * Links.txt must be in place before Start, and scripted dialog answers must be queued before the
 * action that asks. Each test builds its own AppFixture, so no state passes between them.
 */
#include <QMenu>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"

using namespace std::string_literals;

namespace {

// Matches the caption exactly against the text of the action, so a path holding "&" must be passed
// with it doubled. The result is null when no item matches; callers here trigger it directly, so
// they must name an item that is shown.
QAction* RecentItem(TForm1& form, const QString& caption) {
    for (QAction* action : ShownRecentMenu(form)) {
        if (action->text() == caption) {
            return action;
        }
    }
    return nullptr;
}

// Reads the status panel rather than the editor, so the tests compare what the user sees. Line and
// column both count from 1.
QString Caret(TForm1& form) {
    return form.StatusBar1->PanelText(2);
}

}  // namespace

class RecentAndEventsTest : public QObject {
    Q_OBJECT

private slots:
    void recentListIsNewestFirstAndKeepsEveryLine();
    void appendedPathGoesToTheTop();
    void missingFileItemIsHiddenAndStaysListed();
    void reopeningAskesToSaveFirst();
    void unreadableLinksFileIsNeverEmptied();
    void caretReadOutFollowsTheEvents();
    void wrappedLineReadsAsSeveralLines();
    void mouseMovementEnablesSelectionCommands();
    void hiddenKeySequenceShowsTheGreetingOnce();
    void longRecentListStartsAndCloses();
    void menuShowsTheHundredNewestAndTheFileKeepsEveryLine();
};

// 150 existing files, a missing one and a line holding a zero byte: the submenu shows the 100
// newest items (one added during the run among them), and every line goes back as it was read.
void RecentAndEventsTest::menuShowsTheHundredNewestAndTheFileKeepsEveryLine() {
    AppFixture app;
    std::string links;
    for (int i = 0; i < 150; ++i) {
        const QString name = QString::number(i) + ".txt";
        app.Write(name, "x");
        links += app.Path(name).toStdString() + "\r\n";
    }
    // The explicit length 9 keeps the bytes after the zero; built from the bare literal, the
    // string would stop at "zero".
    links += app.Path("gone.txt").toStdString() + "\r\n" + std::string("zero\0byte", 9) + "\r\n";
    app.Write("Links.txt", links);
    app.Write("new.txt", "x");
    TForm1& form = app.Start(app.Path("new.txt"));
    // 150 existing paths, the missing one and the zero-byte line make 152: opening new.txt has not
    // listed it yet.
    QCOMPARE(form.RecentFiles.size(), 152);
    // Leaving new.txt for an empty document is what puts it on the list.
    Trigger(form, "Create");
    const QStringList items = RecentItems(form);
    // The heading item plus 100 paths: new.txt, then 149.txt down to 51.txt, which are 99. The
    // missing file and the zero-byte line take no place among the hundred.
    QCOMPARE(items.size(), 101);
    QCOMPARE(items[1], app.Path("new.txt"));
    QCOMPARE(items[2], app.Path("149.txt"));
    QCOMPARE(items.back(), app.Path("51.txt"));
    QVERIFY(app.Close());
    QCOMPARE(app.Read("Links.txt"), links + app.Path("new.txt").toStdString() + "\r\n");
}

void RecentAndEventsTest::recentListIsNewestFirstAndKeepsEveryLine() {
    AppFixture app;
    for (const char* name : {"A", "B", "C"}) {
        app.Write(name, name);
    }
    // Mixes CR LF, a lone LF and a lone CR, with an empty line and a line of one space, so that
    // each kind of break has to end a line.
    const std::string links = (app.Path("A") + "\r\n" + app.Path("B") + "\n\n \r" +
                               app.Path("gone") + "\r\n" + app.Path("C") + "\r\n")
                                  .toStdString();
    app.Write("Links.txt", links);
    TForm1& form = app.Start();
    QCOMPARE(RecentItems(form),
             QStringList({"(Все файлы)", app.Path("C"), app.Path("B"), app.Path("A")}));
    // A, B, the empty line, the space, the missing path and C: lines that give no menu item still
    // count in the list.
    QCOMPARE(form.RecentFiles.size(), 6);
    QVERIFY(app.Close());
    // Contents and order are kept, but the breaks are written as CR LF whatever they were when
    // read.
    QCOMPARE(app.Read("Links.txt"), (app.Path("A") + "\r\n" + app.Path("B") + "\r\n\r\n \r\n" +
                                     app.Path("gone") + "\r\n" + app.Path("C") + "\r\n")
                                        .toStdString());
}

// Each recent action owns the next: a list of 60,000 entries once took its square to start and
// ended the program at close with one nested destructor per entry, beyond the stack.
void RecentAndEventsTest::longRecentListStartsAndCloses() {
    AppFixture app;
    app.Write("a.txt", "a");
    std::string links;
    for (int i = 0; i < 60000; ++i) {
        // The same path 60,000 times also shows that duplicates are neither merged nor dropped.
        links += app.Path("a.txt").toStdString() + "\r\n";
    }
    app.Write("Links.txt", links);
    {
        TForm1& form = app.Start();
        QCOMPARE(form.RecentFiles.size(), 60000);
        // Makes the document modified, so that closing has a save question for the queued No to
        // answer.
        form.Memo1->SetText("typed");
        app.dialogs.answers.push_back(MessageAnswer::No);
        QVERIFY(app.Close());
        // Destroys the window here, so the whole chain of actions is torn down within the test;
        // the inner scope ends the reference to the form with it.
        app.form.reset();
    }
    QCOMPARE(app.Read("Links.txt"), links);
}

void RecentAndEventsTest::appendedPathGoesToTheTop() {
    AppFixture app;
    app.Write("old.txt", "o");
    app.Write("a&b.txt", "n");
    app.Write("Links.txt", app.Path("old.txt").toStdString() + "\r\n");
    TForm1& form = app.Start(app.Path("a&b.txt"));
    form.Memo1->SetText("edited");
    app.dialogs.answers.push_back(MessageAnswer::No);
    form.ActionManager1->Action("Create")->trigger();
    // A single "&" in an action's text marks a shortcut letter, so the menu shows the path with it
    // doubled.
    const QString shown = QString(app.Path("a&b.txt")).replace("&", "&&");
    // Giving up the edits with No leaves the path off the list.
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", app.Path("old.txt")}));
    // Names the empty, unmodified document, so the next Create asks nothing and this time lists
    // the path.
    form.Document().SetFileName(app.Path("a&b.txt"));
    form.ActionManager1->Action("Create")->trigger();
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)", shown, app.Path("old.txt")}));
    RecentItem(form, shown)->trigger();
    QCOMPARE(form.Memo1->Text(), "n"s);
    // The file name has the single "&": the doubling belongs to the caption and must not reach the
    // path that is opened.
    QCOMPARE(form.Document().FileName(), app.Path("a&b.txt"));
}

void RecentAndEventsTest::missingFileItemIsHiddenAndStaysListed() {
    AppFixture app;
    app.Write("doomed.txt", "x");
    app.Write("Links.txt", app.Path("doomed.txt").toStdString() + "\r\n");
    TForm1& form = app.Start();
    // Removed after Start, because a file already missing then would have no item to trigger.
    QFile::remove(app.Path("doomed.txt"));
    RecentItem(form, app.Path("doomed.txt"))->trigger();
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked.front().text, "Файл \"" + app.Path("doomed.txt") + "\" не найден");
    QCOMPARE(app.dialogs.asked.front().caption, "Orvanel");
    QCOMPARE(app.dialogs.asked.front().icon, MessageIcon::Error);
    QCOMPARE(RecentItems(form), QStringList({"(Все файлы)"}));
    QVERIFY(app.Close());
    QCOMPARE(app.Read("Links.txt"), app.Path("doomed.txt").toStdString() + "\r\n");
}

void RecentAndEventsTest::reopeningAskesToSaveFirst() {
    AppFixture app;
    app.Write("r.txt", "recent");
    app.Write("Links.txt", app.Path("r.txt").toStdString() + "\r\n");
    TForm1& form = app.Start();
    form.Memo1->SetText("unsaved");
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    // An empty name stands for a cancelled file dialog: the save fails, so the recent file must
    // not replace the text.
    app.dialogs.files.push_back(QString());
    RecentItem(form, app.Path("r.txt"))->trigger();
    QCOMPARE(form.Memo1->Text(), "unsaved"s);
    QVERIFY(form.Document().Modified());
    QVERIFY(form.Document().FileName().isEmpty());
    app.dialogs.answers.push_back(MessageAnswer::Yes);
    app.dialogs.files.push_back(app.Path("kept.txt"));
    RecentItem(form, app.Path("r.txt"))->trigger();
    // The save ends the last line with CR LF, though the text had no break.
    QCOMPARE(app.Read("kept.txt"), "unsaved\r\n"s);
    QCOMPARE(form.Memo1->Text(), "recent"s);
    // Neither kept.txt nor a second r.txt has been added.
    QCOMPARE(form.RecentFiles, QStringList({app.Path("r.txt")}));
}

void RecentAndEventsTest::unreadableLinksFileIsNeverEmptied() {
    AppFixture app;
    // A directory stands in for a file that exists but cannot be read.
    QVERIFY(QDir(app.dir.path()).mkdir("Links.txt"));
    TForm1& form = app.Start();
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
    // Gives the close something new to write, so leaving Links.txt alone is a real refusal and not
    // just an unchanged list.
    form.RecentFiles.append("new entry");
    QVERIFY(app.Close());
    QVERIFY(QFileInfo(app.Path("Links.txt")).isDir());
    QCOMPARE(app.dialogs.Captions(), QStringList({"Ошибка"}));
}

void RecentAndEventsTest::caretReadOutFollowsTheEvents() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(Caret(form), "Строка: 1, Столбец: 1");
    form.Memo1->SetText("one\r\ntwo\r\nthree");
    // Each CR LF counts as two positions, so "three" starts at 10 and 14 is its fifth column.
    form.Memo1->SetSelStart(14);
    QString on_key_down;
    form.Memo1->OnKeyPress = [&](QKeyEvent*) { on_key_down = Caret(form); };
    QTest::keyClick(form.Memo1, Qt::Key_X);
    QCOMPARE(on_key_down, "Строка: 3, Столбец: 5");
    QCOMPARE(Caret(form), "Строка: 3, Столбец: 6");
    QTest::keyClick(form.Memo1, Qt::Key_Home);
    // Home moves the caret to 10, as LastSelStart shows, but the panel keeps the old column until
    // a later key; Tab then inserts at 10 and the panel reads column 2.
    QCOMPARE(Caret(form), "Строка: 3, Столбец: 6");
    QCOMPARE(form.LastSelStart, 10);
    QTest::keyClick(form.Memo1, Qt::Key_Tab);
    QCOMPARE(Caret(form), "Строка: 3, Столбец: 2");
    QCOMPARE(QString::fromStdString(form.Memo1->Text()), "one\r\ntwo\r\n\tthrexe");
}

void RecentAndEventsTest::wrappedLineReadsAsSeveralLines() {
    AppFixture app;
    TForm1& form = app.Start();
    form.resize(420, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::string line;
    while (line.size() < 200) {
        line += "wrap ";
    }
    form.Memo1->SetText(line + "\r\nnext");
    form.Memo1->SetSelStart(form.Memo1->TextLength());
    // Called directly because the text and caret were set from code, with no key press to follow.
    form.ShowCaretPosition();
    // From "Строка: 7, Столбец: 5" the second word is "7,"; dropping the comma leaves the number.
    // Without wrapping it would be 2, so 3 or more proves that wrapped rows are counted.
    const int lines = Caret(form).section(' ', 1, 1).chopped(1).toInt();
    QVERIFY2(lines >= 3, qPrintable(Caret(form)));
    QVERIFY(Caret(form).endsWith("Столбец: 5"));
}

void RecentAndEventsTest::mouseMovementEnablesSelectionCommands() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->SetText("select some of this text");
    QAction* cut = form.ActionManager1->Action("Cutq");
    QVERIFY(!cut->isEnabled());
    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(form.Memo1->SelLength() > 0);
    // A selection made with the keys enables them at once.
    QVERIFY(cut->isEnabled());
    QTest::mouseMove(form.Memo1->viewport(), QPoint(20, 10));
    for (const char* id : {"SaveSelT", "Cutq", "Copyq", "Delq"}) {
        QVERIFY2(form.ActionManager1->Action(id)->isEnabled(), id);
    }
    // The click drops the selection; the movement after it is what the disabled state is checked
    // against.
    QTest::mouseClick(form.Memo1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(form.Memo1->viewport(), QPoint(30, 12));
    for (const char* id : {"SaveSelT", "Cutq", "Copyq", "Delq"}) {
        QVERIFY2(!form.ActionManager1->Action(id)->isEnabled(), id);
    }
}

void RecentAndEventsTest::hiddenKeySequenceShowsTheGreetingOnce() {
    AppFixture app;
    TForm1& form = app.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Alt held down once, then the letters; QTest's own key clicks would press Alt again
    // before every letter.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        // Letter key codes equal their capital ASCII codes, so the text is the lower-case letter;
        // keys such as Alt lie above that range and carry no text.
        const QString text = key < 0x80 ? QString(QChar(key).toLower()) : QString();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(form.Memo1, &event);
    };
    const auto type_with_alt = [&](const char* letters) {
        for (const char* c = letters; *c != '\0'; ++c) {
            press(*c, Qt::AltModifier);
        }
    };
    type_with_alt("QUILLMAG");
    press(Qt::Key_Z, Qt::NoModifier);  // without Alt: neither advances nor resets
    type_with_alt("ICKEY");
    QCOMPARE(app.dialogs.asked.size(), 1);
    const QStringList lines = app.dialogs.asked.front().text.split("\r\n");
    QCOMPARE(lines.size(), 9);
    QVERIFY(lines[0].startsWith("Добро пожаловать в редактор Orvanel!"));
    QCOMPARE(lines[1], "Люди, которые не поленились мне написать:");
    // The index counts from 1, so a finished sequence is back at its start and can be typed again.
    QCOMPARE(form.HiddenKeyIndex, 1);
    // Letters typed with Alt held are keys for the menus, not text.
    QCOMPARE(form.Memo1->Text(), "z"s);

    type_with_alt("QUIQUILLMAGICKEY");  // the wrong letter does not start the sequence again
    QCOMPARE(app.dialogs.asked.size(), 1);
    type_with_alt("QUILLMAGICKEY");
    QCOMPARE(app.dialogs.asked.size(), 2);
    press(Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(form.HiddenKeyIndex, 2);
    // A press of Alt itself resets the sequence, from 2 back to 1, which is why the letters are
    // sent under one held Alt.
    press(Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(form.HiddenKeyIndex, 1);
}

QTEST_MAIN(RecentAndEventsTest)
#include "recent_and_events_test.moc"
