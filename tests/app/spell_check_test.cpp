/*
 * Drives the started form to test which words the editor underlines and which corrections its
 * popup menu offers. Marks are found by their look: the viewport is grabbed as an image, its red
 * columns are gathered and then compared with the caret positions around the expected word. Menu
 * tests emit the editor's context menu signal at a point inside a word, hide the menu and read the
 * items it leaves. Marks may come some time after checking is switched on, so the tests wait for
 * red before they judge where it lies.
 */
#include <QImage>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "app/spell_texts.h"
#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "spell/spell_checker.h"
#include "transform/utf8.h"

namespace {

// The editor's text is held in a one-byte encoding, so an offset counts letters: "превет" takes 6
// positions here, though 12 bytes in the UTF-8 source.
std::string Win(const char* utf8) {
    return transform::Utf8ToWin(utf8).text;
}

// The columns of the editor's viewport that show red: where words are underlined.
QList<int> RedColumns(TForm1& form) {
    const QImage image = form.Memo1->viewport()->grab().toImage();
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor color = image.pixelColor(x, y);
            // The limits leave room for softened edges of the line, yet keep out black text and a
            // white background, whose three channels are about equal.
            if (color.red() > 200 && color.green() < 80 && color.blue() < 80) {
                columns.append(x);
                // One red pixel is enough, so a column is listed once and the list rises from left
                // to right.
                break;
            }
        }
    }
    return columns;
}

// Whether every underlined column lies within the text from `start` to `end`.
bool MarkedWithin(TForm1& form, int start, int end) {
    const QList<int> red = RedColumns(form);
    const int left = form.Memo1->CaretRect(start).left();
    const int right = form.Memo1->CaretRect(end).left();
    // No red at all counts as a failure, so a wait on this function cannot succeed before a mark
    // is drawn. One pixel is allowed on either side for a line that reaches just past the letters.
    // Only columns are compared, not rows.
    return !red.isEmpty() && std::all_of(red.begin(), red.end(),
                                         [&](int x) { return x >= left - 1 && x <= right + 1; });
}

// The caret stands between two letters; two pixels to the right lead into the letter that follows
// `offset`, so the point belongs to that word.
QPoint PointAt(TForm1& form, int offset) {
    return form.Memo1->CaretRect(offset).center() + QPoint(2, 0);
}

QStringList PopupTexts(TForm1& form) {
    QStringList texts;
    // Separators become "|", which lets a test compare the order of items and separators as one
    // list of strings.
    for (QAction* action : form.PopupMenu2->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    }
    return texts;
}

// The text must match exactly; null comes back when no item has it.
QAction* PopupItem(TForm1& form, const QString& text) {
    for (QAction* action : form.PopupMenu2->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

class SpellCheckTest : public QObject {
    Q_OBJECT

private:
    // Checking on, with the dictionaries read.
    static void SwitchOn(TForm1& form) {
        // The action is a toggle: a second trigger would switch checking off again, so this is
        // meant for a form where it is still off.
        Trigger(form, "SpellCheck");
        QVERIFY(form.ActionManager1->Action("SpellCheck")->isChecked());
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips the whole class, since the expected marks depend on real
        // dictionaries for both languages.
        if (spell::FindDictionaries(spell::SystemDictionaryDirs()).size() < 2) {
            QSKIP(
                "the Russian and English dictionaries are not installed "
                "(packages hunspell-ru and hunspell-en-us)");
        }
    }

    void underlinesRejectedWordsOnlyWhileOn() {
        AppFixture app;
        TForm1& form = app.Start();
        form.show();
        form.Memo1->SetText(Win("Севодня холодно"));
        QVERIFY(RedColumns(form).isEmpty());
        QVERIFY(!form.ActionManager1->Action("SpellCheck")->isChecked());
        SwitchOn(form);
        QTRY_VERIFY(!RedColumns(form).isEmpty());
        // The wrong word "Севодня" fills offsets 0 to 7; a mark under "холодно" would lie to the
        // right of that and fail.
        QVERIFY(MarkedWithin(form, 0, 7));
        Trigger(form, "SpellCheck");
        // Checked at once, without waiting: switching off has to clear the marks before the
        // trigger returns.
        QVERIFY(RedColumns(form).isEmpty());
        QCOMPARE(form.Settings->Read(setting::kSpellCheck), false);
    }

    void markupOfColoredPagesIsNotChecked() {
        AppFixture app;
        TForm1& form = app.Start();
        form.show();
        // The tag name, the attribute value and the comment hold wrong words too, so a mark
        // outside "превет" shows that markup was checked.
        const std::string page = Win("<p clas=\"zzqx\">превет</p> <!-- ашипка -->");
        const int word = static_cast<int>(page.find(Win("превет")));
        form.Memo1->SetText(page);
        SwitchOn(form);
        // Without colouring the page is plain text: its markup has words too.
        QTRY_VERIFY(!RedColumns(form).isEmpty());
        QVERIFY(!MarkedWithin(form, word, word + 6));
        Trigger(form, "HTMLHight");
        // Colouring is switched on while checking already runs, so the old marks in the markup
        // have to go and the one under "превет" has to stay or return.
        QTRY_VERIFY(MarkedWithin(form, word, word + 6));
    }

    // The colouring reads the words before a page's first tag as names: they were never checked,
    // so a plain text file with colouring on showed no mark at all.
    void wordsBeforeTheFirstTagAreChecked() {
        AppFixture app;
        TForm1& form = app.Start();
        form.show();
        form.Memo1->SetText(Win("превет <p clas=\"zzqx\">"));
        Trigger(form, "HTMLHight");
        SwitchOn(form);
        QTRY_VERIFY(!RedColumns(form).isEmpty());
        // Only offsets 0 to 6 may be marked: the plain word is checked, while "clas" and "zzqx" in
        // the tag after it are not.
        QVERIFY(MarkedWithin(form, 0, 6));
    }

    // Code is not prose: the engine colours the bodies of scripts and style sheets as text, and a
    // "<" in the code can hide the closing tag inside a longer token.
    void scriptsAndStyleSheetsAreNotChecked() {
        AppFixture app;
        TForm1& form = app.Start();
        form.show();
        // The opening tag is in capitals and broken over two lines, and its closing tag is in
        // small letters, so neither case nor a line break may hide where the script ends. "превет"
        // between the two code blocks is the one word to be marked.
        const std::string page =
            Win("<SCRIPT\r\ntype=\"x\">var qwzx = \"ашипка\";\r\nif (a<b) zzqx();</script> превет "
                "<style>\r\nzzqx {}</style>");
        const int word = static_cast<int>(page.find(Win("превет")));
        form.Memo1->SetText(page);
        Trigger(form, "HTMLHight");
        SwitchOn(form);
        QTRY_VERIFY(!RedColumns(form).isEmpty());
        QVERIFY(MarkedWithin(form, word, word + 6));
    }

    void popupOffersCorrectionsAndOneUndoTakesThemBack() {
        AppFixture app;
        TForm1& form = app.Start();
        form.show();
        const std::string text = Win("Мы превет вам");
        form.Memo1->SetText(text);
        SwitchOn(form);
        QTRY_VERIFY(!RedColumns(form).isEmpty());

        // Over a right word the menu is the editor's own.
        emit form.Memo1->customContextMenuRequested(PointAt(form, 1));
        form.PopupMenu2->hide();
        QCOMPARE(PopupTexts(form).first(), QStringLiteral("Отмена"));

        // Offset 5 falls inside "превет", which runs from 3 to 9; offset 1 above falls inside
        // "Мы".
        emit form.Memo1->customContextMenuRequested(PointAt(form, 5));
        form.PopupMenu2->hide();
        const QStringList items = PopupTexts(form);
        const int add = static_cast<int>(items.indexOf(spell_texts::kAddToDictionary));
        // The index of this item equals the number of corrections above it, so one to seven of
        // them are accepted; -1 for a missing item fails as well.
        QVERIFY2(add >= 1 && add <= 7, qPrintable(items.join(", ")));
        QVERIFY(items.mid(0, add).contains(QStringLiteral("привет")));
        QCOMPARE(items.mid(add + 1, 3),
                 (QStringList{"|", QStringLiteral("Отмена"), QStringLiteral("|")}));

        PopupItem(form, QStringLiteral("привет"))->trigger();
        QCOMPARE(form.Memo1->Text(), Win("Мы привет вам"));
        QTRY_VERIFY(RedColumns(form).isEmpty());
        // One undo must bring back the whole wrong word, so the replacement has to be a single
        // step rather than a deletion and an insertion.
        Trigger(form, "Cancel");
        QCOMPARE(form.Memo1->Text(), text);

        // The next menu over a right word holds no corrections left from before.
        emit form.Memo1->customContextMenuRequested(PointAt(form, 1));
        form.PopupMenu2->hide();
        QCOMPARE(PopupTexts(form).first(), QStringLiteral("Отмена"));
    }

    void wordsAddedToTheDictionarySurviveARestart() {
        AppFixture app;
        {
            TForm1& form = app.Start();
            form.show();
            form.Memo1->SetText(Win("Орванелька"));
            SwitchOn(form);
            QTRY_VERIFY(!RedColumns(form).isEmpty());
            emit form.Memo1->customContextMenuRequested(PointAt(form, 3));
            form.PopupMenu2->hide();
            PopupItem(form, spell_texts::kAddToDictionary)->trigger();
            QTRY_VERIFY(RedColumns(form).isEmpty());
            // Destroying the form ends the first run, while the fixture and its data directory
            // live on for the second start.
            app.form.reset();
        }
        const QString list = app.DataDir() + '/' + spell_texts::kUserDictionaryFile;
        QFile words(list);
        QVERIFY(words.open(QIODevice::ReadOnly));
        // The file holds UTF-8, one word to a line with a bare line feed, unlike the one-byte text
        // in the editor.
        QCOMPARE(words.readAll(), QByteArray("Орванелька\n"));
        QCOMPARE(std::filesystem::status(list.toStdString()).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        TForm1& again = app.Start();
        again.show();
        // SwitchOn is not called here: the setting saved by the first run has to turn checking on.
        QVERIFY(again.ActionManager1->Action("SpellCheck")->isChecked());
        again.Memo1->SetText(Win("Орванелька Арванелька"));
        QTRY_VERIFY(!RedColumns(again).isEmpty());
        // "Орванелька" takes offsets 0 to 10 and the blank one more, so the second word spans 11
        // to 21. Marking it alone proves that checking works and that the added word was read
        // back.
        QVERIFY(MarkedWithin(again, 11, 21));
    }

    void missingDictionariesDisableTheCheck() {
        AppFixture app;
        QTemporaryDir empty;
        // The directories and the settings file have to be in place before Start, so that the form
        // finds checking asked for but no dictionary to do it with.
        app.dictionary_dirs = {empty.path()};
        app.Write("main.ini", "[Editor]\r\nSpellCheck=1\r\n");
        TForm1& form = app.Start();
        QAction* action = form.ActionManager1->Action("SpellCheck");
        QVERIFY(!action->isEnabled());
        QVERIFY(!action->isChecked());
        QVERIFY(action->statusTip().contains(QStringLiteral("hunspell-ru")));
        form.show();
        form.Memo1->SetText(Win("Севодня"));
        emit form.Memo1->customContextMenuRequested(PointAt(form, 2));
        form.PopupMenu2->hide();
        // Even over a wrong word the menu opens with the editor's own first item, with no
        // corrections before it.
        QCOMPARE(PopupTexts(form).first(), QStringLiteral("Отмена"));
        QVERIFY(RedColumns(form).isEmpty());
    }
};

QTEST_MAIN(SpellCheckTest)
#include "spell_check_test.moc"
