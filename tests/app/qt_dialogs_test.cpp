/*
 * Opens the program's real Qt dialogs and checks what they show: the font offered, the file
 * filters, the width of a message box and the columns of the program chooser. A modal dialog
 * blocks its caller, so each test first hands its acts to OnModalDialogs, then makes the call that
 * opens the dialog. A timer runs the acts from the dialog's own event loop; they note what they
 * see in the test's local variables and close the dialog, and the test checks the notes once the
 * call returns.
 */
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <vector>

#include "app_fixture.h"
#include "editor/rich_edit.h"
#include "ui/qt_dialogs.h"

namespace {

// Runs each of `acts` on the next modal dialog shown, in turn.
void OnModalDialogs(std::vector<std::function<void(QWidget*)>> acts) {
    // The timer belongs to the application and outlives this call; it deletes itself after the
    // last act. There must be as many dialogs as acts, or it stays active and runs the remaining
    // acts on a later test's dialogs, with references to variables that are gone.
    auto* timer = new QTimer(QApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, acts = std::move(acts), next = std::size_t{0}]() mutable {
                         QWidget* modal = QApplication::activeModalWidget();
                         // Between two dialogs, or before one is on screen, there is nothing to
                         // act on, so the tick is passed over and the next one looks again.
                         if (modal == nullptr || !modal->isVisible()) {
                             return;
                         }
                         // An act has to close its dialog. One left open would block the caller,
                         // and would be handed to the next act 10 ms later as if it were the next
                         // dialog.
                         acts[next++](modal);
                         if (next == acts.size()) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

}  // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void fontDialogOpensOnTheEditorFont_data();
    void fontDialogOpensOnTheEditorFont();
    void fileDialogsShowEachFilterCaptionOnce_data();
    void fileDialogsShowEachFilterCaptionOnce();
    void messageBoxIsAsWideAsItsCaption_data();
    void messageBoxIsAsWideAsItsCaption();
    void programDialogShowsWholeColumns();
};

void QtDialogsTest::fontDialogOpensOnTheEditorFont_data() {
    QTest::addColumn<QString>("family");
    // The value -99 means that no TextStyle line is written at all; by the rows below, -1 stands
    // for regular, 0 for bold and 1 for italic.
    QTest::addColumn<int>("text_style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("regular, no style key") << "DejaVu Sans" << -99 << false << false;
    QTest::newRow("regular, style -1, of a family whose slanted face is Oblique")
        << "DejaVu Sans" << -1 << false << false;
    QTest::newRow("bold") << "DejaVu Sans" << 0 << true << false;
    QTest::newRow("italic of a family whose slanted face is Oblique")
        << "DejaVu Sans" << 1 << false << true;
    QTest::newRow("italic of a family whose slanted face is Italic")
        << "Liberation Serif" << 1 << false << true;
    QTest::newRow("regular of a family whose regular face is Regular")
        << "Liberation Sans" << -1 << false << false;
}

void QtDialogsTest::fontDialogOpensOnTheEditorFont() {
    QFETCH(QString, family);
    QFETCH(int, text_style);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    if (!QFontDatabase::families().contains(family)) {
        QSKIP(qPrintable(family + " is not installed (fonts-dejavu-core, fonts-liberation)"));
    }
    AppFixture app;
    // The settings must be on disk before the program starts, as the editor's font is checked
    // right after the start.
    std::string ini = "[Editor]\r\nFontName=" + family.toStdString() + "\r\nFontSize=14\r\n";
    if (text_style != -99) {
        ini += "TextStyle=" + std::to_string(text_style) + "\r\n";
    }
    app.Write("main.ini", ini);
    TForm1& form = app.StartWithQtDialogs();
    const QFont before = form.Memo1->font();
    QCOMPARE(before.family(), family);
    QCOMPARE(before.bold(), bold);
    QCOMPARE(before.italic(), italic);
    // Read after the start, so that anything the start itself writes is not counted as a change
    // made by the font dialogs.
    const std::string ini_before = app.Read("main.ini");

    QFont offered;
    // The Font action opens two dialogs in a row, first for the font and then for the colour. Both
    // are accepted untouched, so the editor's font must come out as it went in.
    OnModalDialogs({
        [&](QWidget* dialog) {
            auto* font_dialog = qobject_cast<QFontDialog*>(dialog);
            QVERIFY(font_dialog != nullptr);
            offered = font_dialog->currentFont();
            font_dialog->accept();
        },
        [](QWidget* dialog) {
            auto* color_dialog = qobject_cast<QColorDialog*>(dialog);
            QVERIFY(color_dialog != nullptr);
            color_dialog->accept();
        },
    });
    Trigger(form, "Font");

    QCOMPARE(offered.family(), family);
    QCOMPARE(offered.bold(), bold);
    QCOMPARE(offered.italic(), italic);
    QCOMPARE(offered.pointSize(), 14);
    const QFont after = form.Memo1->font();
    QCOMPARE(after.family(), family);
    QCOMPARE(after.bold(), bold);
    QCOMPARE(after.italic(), italic);
    QCOMPARE(after.pointSize(), 14);
    // Accepting without a change may add only the colour, as a last line "TextColor=0", and only
    // if the file had none; the font lines must keep their text and place.
    QCOMPARE(
        app.Read("main.ini"),
        ini_before + (ini_before.find("TextColor") == std::string::npos ? "TextColor=0\r\n" : ""));
}

void QtDialogsTest::fileDialogsShowEachFilterCaptionOnce_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("captions");
    // The lists are compared in order and in full, so a caption shown twice or in another place
    // fails.
    QTest::newRow("open") << "Openq"
                          << QStringList{"Файлы текста (*.txt)", "Все файлы текста", "HTML-файлы",
                                         "Все файлы (*.*)"};
    QTest::newRow("save as") << "SaveAs" << QStringList{"Текст", "HTML"};
}

void QtDialogsTest::fileDialogsShowEachFilterCaptionOnce() {
    QFETCH(QString, action);
    QFETCH(QStringList, captions);
    AppFixture app;
    TForm1& form = app.StartWithQtDialogs();
    QStringList shown;
    OnModalDialogs({[&](QWidget* dialog) {
        auto* file_dialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(file_dialog != nullptr);
        // This is the object name of the filter box in Qt's own file dialog; a dialog drawn by the
        // desktop has no such child.
        auto* types = file_dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shown.append(types->itemText(i));
        }
        // Rejecting ends the action without a file being chosen, so nothing is opened or saved.
        file_dialog->reject();
    }});
    Trigger(form, action.toUtf8().constData());
    QCOMPARE(shown, captions);
}

void QtDialogsTest::messageBoxIsAsWideAsItsCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // In this column 0 asks for a box with only an OK button and any other value for Yes, No and
    // Cancel.
    QTest::addColumn<int>("buttons");
    QTest::newRow("a short selection shown") << "a"
                                             << "Просмотр выделенного текста" << 0;
    QTest::newRow("statistics of an empty document") << "0"
                                                     << "Краткая статистика" << 0;
    QTest::newRow("a question") << "?"
                                << "Просмотр выделенного текста" << 1;
    QTest::newRow("a long text keeps its own width") << QString(300, QChar('w')) << "Orvanel" << 0;
}

void QtDialogsTest::messageBoxIsAsWideAsItsCaption() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, buttons);
    QWidget parent;
    QtDialogs dialogs(&parent);
    int width = 0;
    int text_width = 0;
    QFont title_font;
    OnModalDialogs({[&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), caption);
        // The box is measured while it is still open; the act only takes the numbers, and they are
        // judged after Message returns.
        width = box->width();
        title_font = box->font();
        text_width = box->fontMetrics().horizontalAdvance(text);
        box->reject();
    }});
    dialogs.Message(text, caption, MessageIcon::Information,
                    buttons == 0 ? MessageButtons::Ok : MessageButtons::YesNoCancel);
    // The caption is measured in bold, which runs wider than the box's regular font, and 60 pixels
    // are asked for on top of it.
    title_font.setBold(true);
    QVERIFY2(width >= QFontMetrics(title_font).horizontalAdvance(caption) + 60,
             qPrintable(QString::number(width)));
    // Only the row with 300 characters gets here. Its box must be as wide as the text or, if the
    // text is wider than 400 pixels, at least 400, so that widening for the caption never narrows
    // a long text.
    if (text.size() > 100) {
        QVERIFY2(width >= std::min(text_width, 400), qPrintable(QString::number(width)));
    }
}

// The program dialog's columns once cut a size to "13....KiB": Qt sizes that column for "128.88
// GB".
void QtDialogsTest::programDialogShowsWholeColumns() {
    QTemporaryDir folder;
    QFile program(folder.filePath(QStringLiteral("a-program-with-a-rather-long-name")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // That is 532122 bytes, or 519.65 KiB to two decimals: ten characters where "128.88 GB" has
    // nine, so a column sized for the latter is too narrow.
    program.write(QByteArray(519 * 1024 + 666, 'x'));
    program.close();
    // Makes the file executable, as a program is; the wait below counts on it being the one row
    // listed.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    QWidget parent;
    QtDialogs dialogs(&parent);
    ProgramDialogState state;
    state.title = QStringLiteral("Открыть документ в...");
    state.programs_filter = QStringLiteral("Программы");
    state.all_files_filter = QStringLiteral("Все файлы");
    state.directory = folder.path();
    QStringList cut;
    bool loaded = false;
    OnModalDialogs({[&](QWidget* dialog) {
        // The view's public face: QTreeView keeps its column hints protected.
        QAbstractItemView* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // Qt's file model reads the folder in the background, so the act waits, with events
        // running, until the file is listed and the size column is wide enough. If that doesn't
        // happen in time, `loaded` stays false and the loop below still notes which columns are
        // cut.
        loaded =
            view != nullptr && QTest::qWaitFor([&] {
                return view->model()->rowCount(view->rootIndex()) == 1 &&
                       qobject_cast<QTreeView*>(view)->columnWidth(1) >= view->sizeHintForColumn(1);
            });
        // Goes through the name, size, type and date columns, and does nothing if the view was not
        // found. The headings are gathered so that a failure can name the columns.
        for (int column = 0; view != nullptr && column < 4; ++column) {
            if (qobject_cast<QTreeView*>(view)->columnWidth(column) <
                view->sizeHintForColumn(column)) {
                cut.append(view->model()->headerData(column, Qt::Horizontal).toString());
            }
        }
        qobject_cast<QDialog*>(dialog)->reject();
    }});
    QVERIFY(!dialogs.ChooseProgram(state));
    // Has to hold for the next check to mean anything: with no view found, or no file listed, the
    // list of cut columns could be empty too.
    QVERIFY(loaded);
    QVERIFY2(cut.isEmpty(), qPrintable("cut columns: " + cut.join(", ")));
}

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
