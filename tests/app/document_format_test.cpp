/*
 * Drives the whole main form to check how a text file's encoding, byte order mark and line breaks
 * are detected, shown, changed and written back. The usual path is to write raw bytes with
 * AppFixture, start the form on them, read the format from the status bar, trigger an action by
 * name and compare the bytes on disk. Bytes in other encodings come from the external iconv
 * program, so the editor's conversion is not checked against itself. Answers and file names for
 * dialogs are queued in app.dialogs before the action that asks for them.
 */
#include <QProcess>
#include <QToolButton>
#include <QtTest>
#include <string>

#include "app/documents.h"
#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/document_state.h"
#include "ui/status_bar.h"

using namespace std::string_literals;
// QTest columns and QFETCH pass values through QVariant, which needs std::string registered as a
// metatype. The raw bytes stay in std::string because they may hold zeros and sequences that are
// not valid text.
Q_DECLARE_METATYPE(std::string)

namespace {

// Runs `bytes` through a child process and returns what it prints. The write channel must be
// closed before the wait: iconv reads standard input to its end and would otherwise not exit. The
// exit code is not looked at, so callers pass only text that the target encoding can hold.
std::string Iconv(const char* from, const char* to, const std::string& bytes) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", from, "-t", to});
    iconv.write(bytes.data(), static_cast<qint64>(bytes.size()));
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput().toStdString();
}

bool HaveIconv() {
    return !QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty();
}

// An item of the "Кодировка" submenu of the "Файл" menu: submenu caption, then item caption.
QAction* FormatItem(TForm1& form, const QString& submenu, const QString& item) {
    for (QAction* sub : form.ActionManager1->EncodingMenu()->actions()) {
        if (sub->menu() != nullptr && sub->text() == submenu) {
            for (QAction* action : sub->menu()->actions()) {
                if (action->text() == item) {
                    return action;
                }
            }
        }
    }
    // qFatal ends the program, so a wrong caption stops the run here and callers never receive a
    // null action.
    qFatal("no item %s in %s", qPrintable(item), qPrintable(submenu));
}

void Choose(TForm1& form, const QString& submenu, const QString& item) {
    QAction* action = FormatItem(form, submenu, item);
    // Triggering a disabled action does nothing, so without this check a greyed item would show up
    // only as a puzzling mismatch later. A failed QVERIFY returns from this helper alone, and the
    // calling test goes on.
    QVERIFY(action->isEnabled());
    action->trigger();
}

const QString kReopen = QStringLiteral("Открыть заново в кодировке");
const QString kSaveIn = QStringLiteral("Сохранять в кодировке");
const QString kBreaks = QStringLiteral("Переводы строк");

// A piece from the middle of the second line of kLetter. It holds no line break, so the same text
// can be looked for whichever breaks the file uses.
const QString kShown = QStringLiteral("тёплая, хотя по утрам");

// UTF-8 with LF after both lines. The other encodings and break styles in the tests are derived
// from it, and its letters all exist in the Cyrillic code pages used below.
const std::string kLetter =
    "Вчера вечером мы долго гуляли по набережной.\n"
    "Погода стояла тёплая, хотя по утрам над рекой поднимался туман.\n";

}  // namespace

class DocumentFormatTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, and a skip here also skips
    // the test body.
    void init() {
        if (!HaveIconv()) {
            QSKIP("iconv is not installed: the files are made with it");
        }
    }
    void filesOpenInTheirFormatAndSaveBackExactly_data();
    void filesOpenInTheirFormatAndSaveBackExactly();
    void lossyFilesOpenAsTheirBytesAndSaveBackExactly_data();
    void lossyFilesOpenAsTheirBytesAndSaveBackExactly();
    void mixedBreaksAreShownAndTheMostFrequentIsKept();
    void typedTextIsSavedAsUtf8();
    void saveFormatChosenInTheMenuIsWrittenByTheNextSave();
    void reopenInAnotherEncodingAsksFirstWhenModified();
    void charactersACodePageLacksAreAskedAbout_data();
    void charactersACodePageLacksAreAskedAbout();
    void appendingAUtf8FileDecodesIt();
    void newDocumentIsWindows1251WithCrLf();
    void statusPanelOpensTheSameMenu();
};

void DocumentFormatTest::filesOpenInTheirFormatAndSaveBackExactly_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("shows");
    // The breaks are widened before the conversion, while each is still the single byte '\n'. In
    // UTF-16 a break takes two bytes, and the same replacement on converted bytes would spoil the
    // text.
    std::string with_crlf;
    for (const char c : kLetter) {
        with_crlf += c == '\n' ? "\r\n"s : std::string(1, c);
    }
    QTest::newRow("UTF-8 with LF") << kLetter << "UTF-8 · LF" << kShown;
    // The `s` suffix makes the mark a std::string, so `+` joins it to the letter.
    QTest::newRow("UTF-8 with its mark")
        << "\xEF\xBB\xBF"s + kLetter << "UTF-8 с BOM · LF" << kShown;
    QTest::newRow("KOI8-R with CR LF")
        << Iconv("UTF-8", "KOI8-R", with_crlf) << "KOI8-R · CR LF" << kShown;
    QTest::newRow("DOS-866") << Iconv("UTF-8", "CP866", kLetter) << "DOS-866 · LF" << kShown;
    QTest::newRow("ISO-8859-5") << Iconv("UTF-8", "ISO-8859-5", kLetter) << "ISO-8859-5 · LF"
                                << kShown;
    // With the byte order spelled out in the encoding name, iconv writes no mark, so the two mark
    // bytes are put in front by hand.
    QTest::newRow("UTF-16 LE with its mark")
        << "\xFF\xFE"s + Iconv("UTF-8", "UTF-16LE", kLetter) << "UTF-16 LE с BOM · LF" << kShown;
    QTest::newRow("UTF-16 BE with its mark") << "\xFE\xFF"s + Iconv("UTF-8", "UTF-16BE", with_crlf)
                                             << "UTF-16 BE с BOM · CR LF" << kShown;
    QTest::newRow("Windows-1251 with CR LF")
        << Iconv("UTF-8", "CP1251", with_crlf) << "Windows-1251 · CR LF" << kShown;
    // Pure ASCII reads the same in UTF-8 and in the code pages, so the bytes cannot decide. The
    // row fixes the choice as Windows-1251, and LF must still come from the file.
    QTest::newRow("a shell script keeps its LF") << "#!/bin/sh\necho hello\n"s
                                                 << "Windows-1251 · LF"
                                                 << "echo hello";
    // The save must not add a break after "two", although text typed into a document does get one,
    // as typedTextIsSavedAsUtf8 shows.
    QTest::newRow("no break after the last line") << "one\ntwo"s
                                                  << "Windows-1251 · LF"
                                                  << "one\ntwo";
    // The `s` suffix keeps the zeros that a plain literal would end at. The 11 file bytes become 9
    // characters, because each of the two CR LF pairs turns into one '\n'; the explicit length 9
    // takes in the final zero.
    QTest::newRow("zero bytes") << "a\0b\r\n\0\0\r\nc\0"s
                                << "Windows-1251 · CR LF"
                                << QString::fromUtf16(u"a\0b\n\0\0\nc\0", 9);
}

// Each file shows the text it holds and its format, and an unchanged save gives its bytes back.
void DocumentFormatTest::filesOpenInTheirFormatAndSaveBackExactly() {
    QFETCH(std::string, bytes);
    QFETCH(QString, panel);
    QFETCH(QString, shows);
    AppFixture app;
    app.Write("file.txt", bytes);
    TForm1& form = app.Start(app.Path("file.txt"));
    QCOMPARE(form.StatusBar1->FormatText(), panel);
    QVERIFY(app.dialogs.asked.isEmpty());
    QVERIFY(TRichEdit::ToWidgetText(form.Memo1->Text()).contains(shows));
    QVERIFY(!form.Document().Modified());
    // The flag is set without an edit, so the text being encoded is still exactly what loading
    // produced.
    form.Document().SetModified(true);
    Trigger(form, "Save");
    QCOMPARE(app.Read("file.txt"), bytes);
}

void DocumentFormatTest::lossyFilesOpenAsTheirBytesAndSaveBackExactly_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("why");
    const QString outside = QStringLiteral("Символы вне Windows-1251: файл открыт как есть");
    QTest::newRow("emoji") << "Привет \xF0\x9F\x98\x80\n"s << outside;
    QTest::newRow("CJK") << "Привет 中文\n"s << outside;
    // The loop stops at the first size of 300 KiB or more, so the bad byte lies beyond the first
    // 256 KiB and a check of the beginning alone would accept the file. The byte FF occurs nowhere
    // in valid UTF-8.
    QTest::newRow("invalid UTF-8 after the first 256 KiB") << [] {
        std::string text;
        while (text.size() < 300 * 1024) {
            text += kLetter;
        }
        return text + "Привет \xFF\n";
    }() << QStringLiteral("Файл не в кодировке UTF-8: открыт как есть");
    // In little-endian order the bytes 3D D8 are the unit D83D, a high surrogate. The next unit is
    // the letter z instead of a low surrogate, so the sequence is not valid UTF-16.
    QTest::newRow("UTF-16 with an unpaired surrogate")
        << "\xFF\xFE"s + Iconv("UTF-8", "UTF-16LE", "Привет") + "\x3D\xD8z\0\n\0"s
        << QStringLiteral("Файл не в кодировке UTF-16 LE: открыт как есть");
}

// A file its encoding cannot give back opens as its bytes, says why, and saves back exactly.
void DocumentFormatTest::lossyFilesOpenAsTheirBytesAndSaveBackExactly() {
    QFETCH(std::string, bytes);
    QFETCH(QString, why);
    AppFixture app;
    app.Write("file.txt", bytes);
    TForm1& form = app.Start(app.Path("file.txt"));
    // Only the two ends of the panel text are compared, which leaves the line break name between
    // them open.
    QVERIFY(form.StatusBar1->FormatText().startsWith("Windows-1251 · "));
    QVERIFY(form.StatusBar1->FormatText().endsWith("(как есть)"));
    QCOMPARE(form.Document().FormatNote(), why);
    // QTRY_COMPARE runs the event loop and tries again, so the reason may reach the panel some
    // time after Start has returned.
    QTRY_COMPARE(form.StatusBar1->PanelText(1), why);
    form.Document().SetModified(true);
    Trigger(form, "Save");
    QCOMPARE(app.Read("file.txt"), bytes);
}

void DocumentFormatTest::mixedBreaksAreShownAndTheMostFrequentIsKept() {
    AppFixture app;
    // Three LF stand against one CR LF, so LF wins and the break after "c" is rewritten on save.
    // The panel keeps the word for mixed breaks afterwards, although the file then holds LF alone.
    app.Write("mixed.txt", "a\nb\nc\r\nd\n");
    TForm1& form = app.Start(app.Path("mixed.txt"));
    QCOMPARE(form.StatusBar1->FormatText(), "Windows-1251 · LF, смешанные");
    Trigger(form, "Save");
    QCOMPARE(app.Read("mixed.txt"), "a\nb\nc\nd\n"s);
    QCOMPARE(form.StatusBar1->FormatText(), "Windows-1251 · LF, смешанные");
}

// Typed into a UTF-8 file and saved: the file is UTF-8 that iconv reads.
void DocumentFormatTest::typedTextIsSavedAsUtf8() {
    AppFixture app;
    app.Write("letter.txt", kLetter);
    TForm1& form = app.Start(app.Path("letter.txt"));
    form.show();
    form.Memo1->SetFocus();
    form.Memo1->SetSelStart(form.Memo1->TextLength());
    for (const QChar c : QStringLiteral("Ёжик в тумане")) {
        // The character travels as the event's text with an unknown key code, since Cyrillic
        // letters have no simple key to press. This takes the same path as typing and so also
        // tests that typing marks the document modified.
        QTest::sendKeyEvent(QTest::Click, form.Memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QVERIFY(form.Document().Modified());
    Trigger(form, "Save");
    const std::string saved = app.Read("letter.txt");
    // The letter ended with a break, so the typed words form a new last line. No break was typed
    // after them, and the save adds one.
    QCOMPARE(saved, kLetter + "Ёжик в тумане\n");
    QProcess check;
    // iconv stops with a nonzero code at bytes that are not UTF-8, so converting UTF-8 to itself
    // serves as an independent validity check.
    check.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "UTF-8", app.Path("letter.txt")});
    check.waitForFinished();
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(check.readAllStandardOutput().toStdString(), saved);
}

// Choices in "Сохранять в кодировке" and "Переводы строк" mark the document modified; the next
// save writes the file in them.
void DocumentFormatTest::saveFormatChosenInTheMenuIsWrittenByTheNextSave() {
    AppFixture app;
    const std::string win = Iconv("UTF-8", "CP1251", kLetter);
    app.Write("letter.txt", win);
    TForm1& form = app.Start(app.Path("letter.txt"));
    QCOMPARE(form.StatusBar1->FormatText(), "Windows-1251 · LF");
    // The mark item is disabled while the save encoding is Windows-1251. UTF-16 BE therefore has
    // to be chosen first, or Choose would fail on the mark.
    QVERIFY(!FormatItem(form, kSaveIn, "С меткой порядка байтов (BOM)")->isEnabled());
    Choose(form, kSaveIn, "UTF-16 BE");
    QVERIFY(form.Document().Modified());
    Choose(form, kSaveIn, "С меткой порядка байтов (BOM)");
    Choose(form, kBreaks, "CR");
    QCOMPARE(form.StatusBar1->FormatText(), "UTF-16 BE с BOM · CR");
    // The menu choices alone leave the file as it was.
    QCOMPARE(app.Read("letter.txt"), win);
    Trigger(form, "Save");
    // The expected bytes are built in UTF-8, where '\n' is one byte and is never part of a longer
    // character, and converted afterwards.
    std::string cr = kLetter;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    QCOMPARE(app.Read("letter.txt"), "\xFE\xFF"s + Iconv("UTF-8", "UTF-16BE", cr));
    QVERIFY(!form.Document().Modified());
}

// A Windows-1251 file read as KOI8-R, reopened: a modified document asks first.
void DocumentFormatTest::reopenInAnotherEncodingAsksFirstWhenModified() {
    AppFixture app;
    const std::string koi = Iconv("UTF-8", "KOI8-R", "мир");
    app.Write("short.txt", koi);
    TForm1& form = app.Start(app.Path("short.txt"));
    // What detection makes of three letters is not asserted; the test only needs the panel to stay
    // the same after Cancel.
    const QString before = form.StatusBar1->FormatText();
    form.Memo1->SetText("changed");
    app.dialogs.answers.push_back(MessageAnswer::Cancel);
    Choose(form, kReopen, "KOI8-R");
    QCOMPARE(form.Memo1->Text(), "changed"s);
    QCOMPARE(form.StatusBar1->FormatText(), before);
    // No drops the edit and reads the file again, whereas Cancel above left both text and format
    // alone. Both attempts asked, hence the count of two below.
    app.dialogs.answers.push_back(MessageAnswer::No);
    Choose(form, kReopen, "KOI8-R");
    QCOMPARE(app.dialogs.asked.size(), 2);
    QCOMPARE(TRichEdit::ToWidgetText(form.Memo1->Text()), QStringLiteral("мир"));
    // The file holds no break at all, and CR LF is shown for it, as for a new document.
    QCOMPARE(form.StatusBar1->FormatText(), "KOI8-R · CR LF");
    QVERIFY(!form.Document().Modified());
    QCOMPARE(app.Read("short.txt"), koi);
    form.Document().SetModified(true);
    Trigger(form, "Save");
    QCOMPARE(app.Read("short.txt"), koi);
}

void DocumentFormatTest::charactersACodePageLacksAreAskedAbout_data() {
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("selected");
    QTest::newRow("save with question marks") << MessageAnswer::Yes << true << false;
    QTest::newRow("select the first") << MessageAnswer::No << false << true;
    QTest::newRow("cancel") << MessageAnswer::Cancel << false << false;
}

// KOI8-R has no «», — or №: the box counts them, names the first with their lines, and each of
// its answers does what it says.
void DocumentFormatTest::charactersACodePageLacksAreAskedAbout() {
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, saved);
    QFETCH(bool, selected);
    AppFixture app;
    // The form is not told the encoding: the test relies on these few bytes being detected as
    // KOI8-R, which the message text then confirms.
    const std::string koi = Iconv("UTF-8", "KOI8-R", "Цены\n");
    app.Write("prices.txt", koi);
    TForm1& form = app.Start(app.Path("prices.txt"));
    form.Memo1->SetSelStart(form.Memo1->TextLength());
    form.Memo1->SetSelText(Iconv("UTF-8", "CP1251", "чай «Утро» — № 5\r\n"));
    app.dialogs.answers.push_back(answer);
    Trigger(form, "Save");
    QCOMPARE(app.dialogs.asked.size(), 1);
    const QString text = app.dialogs.asked.front().text;
    // The four are «, », — and №.
    QVERIFY2(text.contains(QStringLiteral("KOI8-R нет 4 из символов")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\"«\" в строке 2")));
    QVERIFY(text.contains(QStringLiteral("\"№\" в строке 2")));
    QCOMPARE(app.dialogs.asked.front().buttons, MessageButtons::SaveSelectCancel);
    QCOMPARE(app.Read("prices.txt") != koi, saved);
    QCOMPARE(form.Document().Modified(), !saved);
    if (saved) {
        // Each missing character becomes one question mark, and the inserted CR LF is written as
        // the file's LF.
        QCOMPARE(app.Read("prices.txt"), Iconv("UTF-8", "KOI8-R", "Цены\nчай ?Утро? ? ? 5\n"));
    }
    // Answering No leaves exactly the first missing character selected, ready to be replaced.
    QCOMPARE(form.Memo1->SelLength(), selected ? 1 : 0);
    if (selected) {
        QCOMPARE(TRichEdit::ToWidgetText(form.Memo1->SelText()), QStringLiteral("«"));
    }
}

void DocumentFormatTest::appendingAUtf8FileDecodesIt() {
    AppFixture app;
    app.Write("more.txt", "Ещё строка\n");
    TForm1& form = app.Start();
    form.Memo1->SetText(TRichEdit::FromWidgetText(u"Начало"));
    app.dialogs.files.push_back(app.Path("more.txt"));
    Trigger(form, "PaseFromFile");
    // The appended text follows a line of 36 underscores, and its own last break is dropped. The
    // document keeps its format, whatever the appended file's was.
    QCOMPARE(TRichEdit::ToWidgetText(form.Memo1->Text()),
             QStringLiteral("Начало\n%1\nЕщё строка").arg(QString(36, '_')));
    QCOMPARE(form.StatusBar1->FormatText(), "Windows-1251 · CR LF");
}

// New leaves a file's format behind: a new document is Windows-1251 with CR LF.
void DocumentFormatTest::newDocumentIsWindows1251WithCrLf() {
    AppFixture app;
    app.Write("letter.txt", kLetter);
    TForm1& form = app.Start(app.Path("letter.txt"));
    QCOMPARE(form.StatusBar1->FormatText(), "UTF-8 · LF");
    Trigger(form, "Create");
    QCOMPARE(form.StatusBar1->FormatText(), "Windows-1251 · CR LF");
    QVERIFY(form.Document().Format() == transform::FileFormat());
    // Only a file can be read again.
    QCOMPARE(form.ActionManager1->EncodingMenu()->actions().front()->text(), kReopen);
    QVERIFY(!form.ActionManager1->EncodingMenu()->actions().front()->isEnabled());
    form.Memo1->SetText("x");
    // The document has no name after Create, so Save asks for one and takes this path from the
    // queue.
    app.dialogs.files.push_back(app.Path("new.txt"));
    Trigger(form, "Save");
    QCOMPARE(app.Read("new.txt"), "x\r\n"s);
}

void DocumentFormatTest::statusPanelOpensTheSameMenu() {
    AppFixture app;
    TForm1& form = app.Start();
    // Comparing pointers proves that both places open one menu object, so enabled states cannot
    // differ between them.
    QCOMPARE(form.StatusBar1->FormatPanel()->menu(), form.ActionManager1->EncodingMenu());
    QVERIFY(form.ActionManager1->EncodingMenu()->menuAction()->text() == "Кодировка");
    QCOMPARE(form.ActionManager1->EncodingMenu()->actions().size(), 3);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included at the end of
// this same source.
QTEST_MAIN(DocumentFormatTest)
#include "document_format_test.moc"
