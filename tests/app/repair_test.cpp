/*
 * Drives the encoding and keyboard-layout commands through a running main form and checks what the
 * user ends up with. Each test starts its own AppFixture, puts correct or damaged bytes into Memo1
 * and triggers an action by name, then compares the editor's bytes and, as the case needs, the
 * status panel, the recorded dialogs or the number of change events. Where changes are counted,
 * the handler is attached after the sample text is set, so loading the sample does not count. A
 * test with a `_data` slot runs once per row.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "transform/code_pages.h"
#include "transform/utf8.h"
#include "ui/ansi.h"
#include "ui/status_bar.h"

namespace {

// Lets the tests spell Windows-1251 text as readable Cyrillic and compare it directly with the
// bytes Memo1 returns.
std::string Win(const char16_t* text) {
    return ToAnsi(QStringView(text));
}

// KOI8-R bytes of a Windows-1251 text: the letters moved as the KOI8-R table places them.
std::string Koi(const std::string& win) {
    return transform::MapBytes(win,
                               transform::TranslationMap(transform::WinTable, transform::KoiTable));
}

}  // namespace

class RepairTest : public QObject {
    Q_OBJECT

private slots:
    // The whole text repaired as one undo step and one change event, the status bar naming what
    // was found.
    void fixEncodingRepairsTheWholeText() {
        AppFixture app;
        TForm1& form = app.Start();
        const std::string good = Win(u"Привет, мир! Как поживаешь в своём Новгороде?");
        form.Memo1->SetText(Koi(good));
        int changes = 0;
        form.Memo1->OnChange = [&] { ++changes; };
        Trigger(form, "FixEncoding");
        QCOMPARE(form.Memo1->Text(), good);
        QCOMPARE(changes, 1);
        QCOMPARE(form.StatusBar1->PanelText(1),
                 QStringLiteral("Исправлено: KOI8-R → Windows-1251"));
        // One undo call must bring back all the KOI8-R bytes; a repair made of several edits would
        // leave the text half converted here.
        form.Memo1->UndoLastEdit();
        QCOMPARE(form.Memo1->Text(), Koi(good));
        // The panel names the document again after six seconds.
        app.timers.Advance(5999);
        // The fixture's clock moves only when told to, in milliseconds. At 5999 the message must
        // still stand and one more reaches 6000, so a shorter delay fails here and a longer one
        // fails the next check.
        QCOMPARE(form.StatusBar1->PanelText(1),
                 QStringLiteral("Исправлено: KOI8-R → Windows-1251"));
        app.timers.Advance(1);
        QCOMPARE(form.StatusBar1->PanelText(1), QStringLiteral("Новый документ"));
    }

    void fixEncodingRepairsOnlyTheSelection() {
        AppFixture app;
        TForm1& form = app.Start();
        const std::string word = Win(u"здравствуйте");
        const std::string utf8 = transform::WinToUtf8(word);
        form.Memo1->SetText("Hello " + utf8 + " world");
        // Selection positions count bytes. "Hello " takes 6, and the 12 letters take 24 in UTF-8,
        // so the selection runs from 6 to 30 and stops before the space.
        form.Memo1->SetSelStart(6);
        form.Memo1->SetSelLength(static_cast<int>(utf8.size()));
        Trigger(form, "FixEncoding");
        QCOMPARE(form.Memo1->Text(), "Hello " + word + " world");
        QCOMPARE(form.StatusBar1->PanelText(1), QStringLiteral("Исправлено: UTF-8 → Windows-1251"));
    }

    void goodTextIsLeftAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("good Windows-1251")
            << QStringLiteral("Привет, мир! Как поживаешь в своём Новгороде?")
            << QStringLiteral("Текст уже в Windows-1251: исправлять нечего");
        QTest::newRow("English") << QStringLiteral("The quick brown fox")
                                 << QStringLiteral("Текст уже в Windows-1251: исправлять нечего");
    }
    void goodTextIsLeftAlone() {
        QFETCH(QString, text);
        QFETCH(QString, status);
        AppFixture app;
        TForm1& form = app.Start();
        form.Memo1->SetText(ToAnsi(text));
        int changes = 0;
        form.Memo1->OnChange = [&] { ++changes; };
        Trigger(form, "FixEncoding");
        QCOMPARE(form.Memo1->Text(), ToAnsi(text));
        // Equal text alone cannot tell an untouched document from one rewritten with the same
        // bytes; the zero count does.
        QCOMPARE(changes, 0);
        QCOMPARE(form.StatusBar1->PanelText(1), status);
    }

    void utf8WithLostCharactersSaysHowMany() {
        AppFixture app;
        TForm1& form = app.Start();
        // "Ёж ✓ 😀": two characters without a Windows-1251 form.
        form.Memo1->SetText("\xD0\x81\xD0\xB6 \xE2\x9C\x93 \xF0\x9F\x98\x80");
        Trigger(form, "Utf8ToWin");
        // \xA8 and \xE6 are Ё and ж in Windows-1251. The three-byte check mark and the four-byte
        // emoji each shrink to one question mark, so losses go by character, not by byte.
        QCOMPARE(form.Memo1->Text(), std::string("\xA8\xE6 ? ?"));
        QCOMPARE(app.dialogs.asked.size(), 1);
        // The colon and the full stop fence the number, so a count such as 12 or 20 would not
        // match.
        QVERIFY(app.dialogs.asked[0].text.contains(QStringLiteral(": 2.")));
    }

    void invalidUtf8IsRefusedAtItsOffset_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        // У is 0xD3, which opens a two-byte UTF-8 sequence, but ж, 0xE6, cannot continue it, so
        // the text fails at its first byte.
        QTest::newRow("first byte")
            << QByteArray(Win(u"Уже Windows-1251").c_str()) << QStringLiteral("начиная с байта 1.");
        QTest::newRow("eleventh byte")
            << QByteArray("0123456789\xFF") << QStringLiteral("начиная с байта 11.");
        // The literal is split because "c" would otherwise be read as another digit of \x81. Here
        // a, b, the pair D0 81 and c fill bytes 1 to 5, and the D0 that lacks its second byte is
        // number 6.
        QTest::newRow("a sequence cut after five good bytes")
            << QByteArray(
                   "ab\xD0\x81"
                   "c\xD0")
            << QStringLiteral("начиная с байта 6.");
    }
    // The box once counted from 0 ("в позиции 10" for the eleventh byte).
    void invalidUtf8IsRefusedAtItsOffset() {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        AppFixture app;
        TForm1& form = app.Start();
        form.Memo1->SetText(text.toStdString());
        int changes = 0;
        form.Memo1->OnChange = [&] { ++changes; };
        Trigger(form, "Utf8ToWin");
        // A refusal is all or nothing: the good bytes before the bad one stay unconverted too.
        QCOMPARE(form.Memo1->Text(), text.toStdString());
        QCOMPARE(changes, 0);
        QCOMPARE(app.dialogs.asked.size(), 1);
        QVERIFY2(app.dialogs.asked[0].text.contains(where), qPrintable(app.dialogs.asked[0].text));
    }

    void winToUtf8AndBack() {
        AppFixture app;
        TForm1& form = app.Start();
        const std::string text = Win(u"Ёлка «в лесу» — №5");
        form.Memo1->SetText(text);
        Trigger(form, "WinToUtf8");
        QCOMPARE(form.Memo1->Text(), transform::WinToUtf8(text));
        Trigger(form, "Utf8ToWin");
        QCOMPARE(form.Memo1->Text(), text);
        QVERIFY(app.dialogs.asked.isEmpty());
    }

    void fixLayoutBothWays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("meant");
        QTest::addColumn<QString>("status");
        // Keys are mapped, not just letters: "?" shares its key with the Russian comma, "`" with
        // ё, "[" with х and "/" with the full stop, while "!" is the same in both layouts.
        QTest::newRow("Latin typed for Russian")
            << "Ghbdtn? vbh! Dc` [jhjij/" << QStringLiteral("Привет, мир! Всё хорошо.")
            << QStringLiteral("Раскладка исправлена: латиница → кириллица");
        QTest::newRow("Russian typed for Latin")
            << QStringLiteral("руддщ цщкдв, Руддщ") << "hello world? Hello"
            << QStringLiteral("Раскладка исправлена: кириллица → латиница");
        QTest::newRow("no letters")
            << "12345"
            << "12345" << QStringLiteral("В тексте нет букв: раскладку исправлять нечего");
    }
    void fixLayoutBothWays() {
        QFETCH(QString, typed);
        QFETCH(QString, meant);
        QFETCH(QString, status);
        AppFixture app;
        TForm1& form = app.Start();
        form.Memo1->SetText(ToAnsi(typed));
        Trigger(form, "FixLayout");
        QCOMPARE(form.Memo1->Text(), ToAnsi(meant));
        QCOMPARE(form.StatusBar1->PanelText(1), status);
    }
};

QTEST_MAIN(RepairTest)
#include "repair_test.moc"
