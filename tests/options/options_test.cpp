/*
 * Tests a modal options dialog through the real application form, comparing what its controls show
 * with the window levels, bar visibility, editor colour and main.ini values they affect. Each test
 * starts its own AppFixture. Triggering the OPTIONS action blocks until the dialog closes, so
 * interaction with the open dialog is queued beforehand as a zero-delay timer, mostly by
 * WithOptions. Results are read inside that callback when they concern the open dialog, and after
 * the trigger when they concern what closing leaves behind. The data-driven tests put the case in
 * the row name and the expected outcome in columns.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

#include "app_fixture.h"
#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"
#include "editor/rich_edit.h"
#include "options/options_dialog.h"
#include "ui/action_manager.h"
#include "ui/ini_text.h"
#include "ui/status_bar.h"
#include "xdg_home.h"

namespace {

QString Value(const AppFixture& app, const char* key) {
    const auto value = ini::Find(app.Read("main.ini"), "Editor", key);
    return value ? QString::fromStdString(*value) : QStringLiteral("<none>");
}

// Opens the options dialog as "Настройка..." does, runs `act` while it is shown, then closes it
// with "Закрыть" unless `act` closed it.
void WithOptions(TForm1& form, const std::function<void()>& act = {}) {
    // The timer must be queued before the trigger: it fires inside the dialog's own event loop,
    // while trigger() has not yet returned. Without the closing click that loop would go on
    // running and the test would hang. A failed QVERIFY inside `act` returns only from `act`, so
    // the dialog is still closed.
    QTimer::singleShot(0, form.OPT.Get(), [&form, act] {
        if (act) {
            act();
        }
        if (form.OPT->isVisible()) {
            form.OPT->Button1->click();
        }
    });
    form.ActionManager1->Action("OPTIONS")->trigger();
}

// The transparency level a window is drawn at, 255 when it is opaque.
int Drawn(const QWidget* window) {
    // Opacity is a fraction, so level 35 is 35/255. Rounding keeps a product that lands slightly
    // below 35 from being cut to 34.
    return qRound(window->windowOpacity() * 255);
}

// Groups the four windows' levels so that one comparison covers them all and a failure prints them
// together. Braced initialisers depend on the member order.
struct Windows {
    int form, gstring, opt, ots;
    bool operator==(const Windows&) const = default;
};

// Qt Test finds this overload by argument-dependent lookup, so it must stay in the same namespace
// as Windows. The returned string is heap-allocated, and Qt Test frees it.
char* toString(const Windows& w) {
    return QTest::toString(QStringLiteral("form %1, GString %2, OPT %3, OTS %4")
                               .arg(w.form)
                               .arg(w.gstring)
                               .arg(w.opt)
                               .arg(w.ots));
}

// The levels as set, whether or not transparency is switched on; DrawnLevels gives what is
// actually displayed. With the switch off, a level of 35 is reported here as 35 and there as 255.
Windows Levels(TForm1& form) {
    return {form.AlphaBlendValue(), form.GString->AlphaBlendValue(), form.OPT->AlphaBlendValue(),
            form.OTS->AlphaBlendValue()};
}

Windows DrawnLevels(TForm1& form) {
    return {Drawn(&form), Drawn(form.GString.Get()), Drawn(form.OPT.Get()), Drawn(form.OTS.Get())};
}

}  // namespace

// These let the two types be used as test data columns. The macro specialises a Qt template, so it
// has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Windows)
Q_DECLARE_METATYPE(std::optional<QColor>)

class OptionsTest : public QObject {
    Q_OBJECT

    // Opening the dialog reads the associations: never the real user's.
    XdgHome xdg_;

private slots:
    void looksAsDesigned();
    void optionsCommandOpensItModally();
    // Qt Test pairs a slot with the one named the same plus "_data": that one fills the table,
    // then the test runs once for each row.
    void firstOpeningWritesABarsKeyOnlyWhenTheBarIsShown_data();
    void firstOpeningWritesABarsKeyOnlyWhenTheBarIsShown();
    void openingTakesTheMainWindowsTransparency_data();
    void openingTakesTheMainWindowsTransparency();
    void trackBarAtItsLeftEnd_data();
    void trackBarAtItsLeftEnd();
    void barBoxesShowHideAndWriteAtOnce();
    void colorDialogSetsTheEditorBackground_data();
    void colorDialogSetsTheEditorBackground();
    void enterClosesTheDialogWhereverTheFocusIs_data();
    void enterClosesTheDialogWhereverTheFocusIs();
    void closingHidesTheDialogAndKeepsItsStates();
    void smallDialogsAreMadeWhenFirstAskedFor();
};

void OptionsTest::looksAsDesigned() {
    AppFixture app;
    TForm1& form = app.Start();
    TOPT& opt = *form.OPT.Get();
    QCOMPARE(opt.windowTitle(), "Настройка программы...");
    // Equal minimum and maximum sizes make the dialog impossible to resize.
    QCOMPARE(opt.minimumSize(), QSize(537, 289));
    QCOMPARE(opt.maximumSize(), QSize(537, 289));
    QVERIFY(opt.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(opt.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!opt.windowIcon().isNull());
    // Transparent at 220 until it is first shown.
    QVERIFY(opt.AlphaBlend());
    QCOMPARE(opt.AlphaBlendValue(), 220);

    QCOMPARE(opt.Button1->text(), "Закрыть");
    QVERIFY(opt.Button1->isDefault());
    QCOMPARE(opt.PageControl1->count(), 2);
    QCOMPARE(opt.PageControl1->currentIndex(), 0);
    QCOMPARE(opt.PageControl1->tabText(0), "Итерфейс");
    QCOMPARE(opt.PageControl1->tabText(1), "Файловые ассоциации");
    QCOMPARE(opt.GroupBox1->title(), "Интерфейс");
    QCOMPARE(opt.AB1->text(), "Использовать прозрачность окна");
    QCOMPARE(opt.Panel1->text(), "Показывать панель инструментов");
    QCOMPARE(opt.Status1->text(), "Показывать панель статуса");
    QCOMPARE(opt.Button2->text(), "Выбор...");
    // The lower bound of 35 matters to the transparency tests: a stored level below it cannot be
    // shown by the track bar, which then stands at 35.
    QCOMPARE(opt.TB1->minimum(), 35);
    QCOMPARE(opt.TB1->maximum(), 255);
    QCOMPARE(opt.TB1->value(), 35);
    QCOMPARE(opt.TB1->tickPosition(), QSlider::NoTicks);
    QStringList labels;
    // Gathers the labels by type, with boldness folded into the text so that one list comparison
    // checks both. Sorting removes any dependence on creation order; the Latin captions come
    // before the Cyrillic ones.
    for (const QLabel* label : opt.GroupBox1->findChildren<QLabel*>()) {
        labels.append(label->text() + (label->font().bold() ? " (bold)" : ""));
    }
    labels.sort();
    QCOMPARE(labels, QStringList({"MAX (bold)", "MIN (bold)",
                                  "Степень прозрачности:", "Цвет окна редактирования:"}));
    QCOMPARE(opt.GroupBox2->title(), "Типы файлов");
    QCOMPARE(opt.UnKnovN->text(), "Неизвестные типы файлов");
    QVERIFY(!opt.UnKnovN->isEnabled());
    QCOMPARE(opt.Button3->text(), "Применить");

    // "MAX" at the left end, where the track bar is most transparent; the extensions in two
    // columns of four.
    WithOptions(form, [&] {
        // The page is brought to the front first, so that its layout has placed the boxes before
        // their positions are read.
        opt.PageControl1->setCurrentIndex(1);
        const auto x = [&](const char* ext) { return opt.ExtensionBox(ext)->x(); };
        const auto y = [&](const char* ext) { return opt.ExtensionBox(ext)->y(); };
        QVERIFY(x("bak") == x("ini") && x("ini") == x("txt") && x("txt") == x("lst"));
        QVERIFY(x("inf") == x("pas") && x("pas") == x("php") && x("php") == x("log"));
        QVERIFY(x("bak") < x("inf"));
        QVERIFY(y("bak") < y("ini") && y("ini") < y("txt") && y("txt") < y("lst"));
        // Equal heights for the first boxes of the two columns show that the columns start on the
        // same row.
        QCOMPARE(y("inf"), y("bak"));
        QCOMPARE(opt.ExtensionBox("log")->text(), "log");
        opt.PageControl1->setCurrentIndex(0);
    });
}

void OptionsTest::optionsCommandOpensItModally() {
    AppFixture app;
    TForm1& form = app.Start();
    QCOMPARE(form.ActionManager1->Action("OPTIONS")->text(), "Настройка...");
    bool modal = false;
    // Modality can be seen only while the dialog is open, so it is captured here and checked after
    // the trigger has returned.
    WithOptions(form, [&] { modal = QApplication::activeModalWidget() == form.OPT.Get(); });
    QVERIFY(modal);
    QVERIFY(!form.OPT->isVisible());
}

void OptionsTest::firstOpeningWritesABarsKeyOnlyWhenTheBarIsShown_data() {
    QTest::addColumn<bool>("tool_bar");
    QTest::addColumn<bool>("status_bar");
    QTest::addColumn<QString>("show_panel");
    QTest::addColumn<QString>("show_status");
    QTest::newRow("tool bar hidden: nothing written for it") << false << true << "<none>"
                                                             << "1";
    QTest::newRow("tool bar shown: ShowPanel=1") << true << true << "1"
                                                 << "1";
    QTest::newRow("status bar hidden: nothing written for it") << true << false << "1"
                                                               << "<none>";
}

void OptionsTest::firstOpeningWritesABarsKeyOnlyWhenTheBarIsShown() {
    QFETCH(bool, tool_bar);
    QFETCH(bool, status_bar);
    AppFixture app;
    TForm1& form = app.Start();
    // The bars are set before the dialog opens, because the boxes are expected to take their state
    // from them.
    form.ActionToolBar1->setVisible(tool_bar);
    form.StatusBar1->setVisible(status_bar);
    WithOptions(form);
    QCOMPARE(form.OPT->Panel1->isChecked(), tool_bar);
    QCOMPARE(form.OPT->Status1->isChecked(), status_bar);
    // Opening must leave the bars as they were. isVisibleTo asks about the bar's own state
    // relative to the form, so the answer does not depend on the form being on screen.
    QCOMPARE(form.ActionToolBar1->isVisibleTo(&form), tool_bar);
    QCOMPARE(form.StatusBar1->isVisibleTo(&form), status_bar);
    QTEST(Value(app, "ShowPanel"), "show_panel");
    QTEST(Value(app, "ShowStatus"), "show_status");
}

void OptionsTest::openingTakesTheMainWindowsTransparency_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("position");
    QTest::addColumn<Windows>("levels");
    // A slider reports a change only when its value moves. Level 10 is clamped to 35, where the
    // bar already stands, so nothing is passed on: the main window keeps 10 and the dialogs keep
    // their initial 220.
    QTest::newRow("level 10 stays 10: the track bar already stands at 35")
        << true << 10 << 35 << Windows{10, 220, 220, 220};
    // Moving from 35 to 200 is a real change, so the level reaches all four windows even though
    // transparency is off in this row.
    QTest::newRow("level 200 goes to all four windows")
        << false << 200 << 200 << Windows{200, 200, 200, 200};
    QTest::newRow("level 35 changes nothing") << true << 35 << 35 << Windows{35, 220, 220, 220};
}

void OptionsTest::openingTakesTheMainWindowsTransparency() {
    QFETCH(bool, on);
    QFETCH(int, level);
    AppFixture app;
    // The bool is promoted to int by std::to_string, so the file gets 1 or 0. It is written before
    // Start so that the main window comes up with these values.
    app.Write("main.ini", "[Editor]\r\nAlphaBlend=" + std::to_string(on) +
                              "\r\nAlphaBlendValue=" + std::to_string(level) + "\r\n");
    TForm1& form = app.Start();
    WithOptions(form);
    QCOMPARE(form.OPT->AB1->isChecked(), on);
    QTEST(form.OPT->TB1->value(), "position");
    QTEST(Levels(form), "levels");
    // Each window is transparent as the switch says; the dialog's own switch follows AB1.
    QCOMPARE(form.AlphaBlend(), on);
    QCOMPARE(form.GString->AlphaBlend(), on);
    QCOMPARE(form.OPT->AlphaBlend(), on);
    QCOMPARE(form.OTS->AlphaBlend(), on);
    // In the level 10 row the dialog is drawn at its own 220, not at the main window's 10; in the
    // level 200 row the switch is off, so it is drawn at 255.
    QCOMPARE(Drawn(form.OPT.Get()), on ? form.OPT->AlphaBlendValue() : 255);
}

void OptionsTest::trackBarAtItsLeftEnd_data() {
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<Windows>("drawn");
    QTest::newRow("with AB1: all four as transparent as allowed")
        << true << Windows{35, 35, 35, 35};
    QTest::newRow("without AB1: the level changes, nothing is seen")
        << false << Windows{255, 255, 255, 255};
}

void OptionsTest::trackBarAtItsLeftEnd() {
    QFETCH(bool, transparent);
    AppFixture app;
    TForm1& form = app.Start();
    TOPT& opt = *form.OPT.Get();
    WithOptions(form, [&] {
        opt.AB1->setChecked(transparent);
        // Home sends the slider to its minimum. This relies on the bar standing above 35 once the
        // dialog is open, since a bar already there would report no change.
        QTest::keyClick(opt.TB1, Qt::Key_Home);
    });
    QCOMPARE(opt.TB1->value(), 35);
    // The levels are the same in both rows; only the drawn result depends on AB1.
    QCOMPARE(Levels(form), (Windows{35, 35, 35, 35}));
    QTEST(DrawnLevels(form), "drawn");
    QCOMPARE(form.AlphaBlend(), transparent);
    // Switching transparency on later shows the level.
    WithOptions(form, [&] { opt.AB1->setChecked(true); });
    QCOMPARE(DrawnLevels(form), (Windows{35, 35, 35, 35}));
}

void OptionsTest::barBoxesShowHideAndWriteAtOnce() {
    AppFixture app;
    TForm1& form = app.Start();
    TOPT& opt = *form.OPT.Get();
    QStringList seen;
    // Records both bars with their stored values. It is called while the dialog is still open,
    // which proves that each click takes effect and is written without waiting for the dialog to
    // close.
    const auto look = [&] {
        seen.append(QStringLiteral("tool bar %1 (%2), status bar %3 (%4)")
                        .arg(form.ActionToolBar1->isVisibleTo(&form))
                        .arg(Value(app, "ShowPanel"))
                        .arg(form.StatusBar1->isVisibleTo(&form))
                        .arg(Value(app, "ShowStatus")));
    };
    WithOptions(form, [&] {
        // Hiding a bar by a click stores "0", unlike opening with a hidden bar, which leaves the
        // key out. The status bar already reads 1 here because opening wrote it for a visible bar.
        opt.Panel1->click();
        look();
        opt.Status1->click();
        look();
        opt.Panel1->click();
        look();
    });
    QCOMPARE(seen,
             QStringList({"tool bar 0 (0), status bar 1 (1)", "tool bar 0 (0), status bar 0 (0)",
                          "tool bar 1 (1), status bar 0 (0)"}));
}

void OptionsTest::colorDialogSetsTheEditorBackground_data() {
    QTest::addColumn<std::optional<QColor>>("answer");
    QTest::addColumn<QColor>("background");
    // An empty optional stands for a cancelled colour dialog, so the colour set at the start of
    // the test must remain.
    QTest::newRow("cancelled: unchanged") << std::optional<QColor>() << QColor(0, 128, 0);
    QTest::newRow("confirmed: the chosen colour")
        << std::optional<QColor>(QColor(255, 255, 192)) << QColor(255, 255, 192);
}

void OptionsTest::colorDialogSetsTheEditorBackground() {
    QFETCH(std::optional<QColor>, answer);
    AppFixture app;
    TForm1& form = app.Start();
    form.Memo1->SetColor(QColor(0, 128, 0));
    // The answer is queued before the button is clicked. Afterwards colors_offered shows that the
    // dialog was started from the editor's current colour.
    app.dialogs.colors.push_back(answer);
    WithOptions(form, [&] { form.OPT->Button2->click(); });
    QCOMPARE(app.dialogs.colors_offered, QList<QColor>{QColor(0, 128, 0)});
    QTEST(form.Memo1->Color(), "background");
    QVERIFY(app.dialogs.asked.isEmpty());
}

void OptionsTest::enterClosesTheDialogWhereverTheFocusIs_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::newRow("transparency box") << 0 << "AB1";
    QTest::newRow("track bar") << 0 << "TB1";
    QTest::newRow("colour button") << 0 << "Button2";
    QTest::newRow("extension box") << 1 << "txt";
    QTest::newRow("apply button") << 1 << "Button3";
    QTest::newRow("close button") << 0 << "Button1";
}

void OptionsTest::enterClosesTheDialogWhereverTheFocusIs() {
    QFETCH(int, page);
    QFETCH(QString, focus);
    AppFixture app;
    TForm1& form = app.Start();
    TOPT& opt = *form.OPT.Get();
    const QHash<QString, QWidget*> widgets = {
        {"AB1", opt.AB1},         {"TB1", opt.TB1},
        {"Button2", opt.Button2}, {"txt", opt.ExtensionBox("txt")},
        {"Button3", opt.Button3}, {"Button1", opt.Button1}};
    QWidget* target = widgets.value(focus);
    bool closed_by_enter = false;
    bool color_asked = false;
    QTimer::singleShot(0, &opt, [&] {
        // The page must be current before setFocus, since a widget on a hidden page cannot take
        // the focus.
        opt.PageControl1->setCurrentIndex(page);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        closed_by_enter = !opt.isVisible();
        color_asked = !app.dialogs.colors_offered.isEmpty();
        // If Enter did not close the dialog, this ends the modal loop, so the test fails on
        // closed_by_enter instead of hanging.
        if (opt.isVisible()) {
            opt.reject();
        }
    });
    form.ActionManager1->Action("OPTIONS")->trigger();
    QVERIFY(closed_by_enter);
    // Matters most for the row that focuses Button2: a focused push button in a dialog can take
    // Enter as its own click, which here would open the colour dialog.
    QVERIFY(!color_asked);
    QVERIFY(app.dialogs.asked.isEmpty());
}

void OptionsTest::closingHidesTheDialogAndKeepsItsStates() {
    AppFixture app;
    TForm1& form = app.Start();
    // QPointer becomes null when its object is destroyed, so the check after closing proves that
    // the dialog was hidden and not deleted.
    QPointer<TOPT> opt = form.OPT.Get();
    WithOptions(form, [&] {
        opt->ExtensionBox("txt")->setChecked(true);
        opt->AB1->setChecked(true);
        opt->PageControl1->setCurrentIndex(1);
    });
    QVERIFY(opt);
    QVERIFY(opt->isHidden());
    // The starting values are the opposite of what is expected, so the test also fails if the
    // second callback does not run.
    bool txt = false;
    bool ab1 = false;
    int page = -1;
    WithOptions(form, [&] {
        txt = opt->ExtensionBox("txt")->isChecked();
        ab1 = opt->AB1->isChecked();
        page = opt->PageControl1->currentIndex();
    });
    // A box checked and not applied stays checked: opening only ever checks boxes.
    QVERIFY(txt);
    QVERIFY(ab1);
    QCOMPARE(page, 1);
    QVERIFY(app.dialogs.asked.isEmpty());
}

// The small dialogs are made on their first use, not at the start: the options dialog made by
// its command still shows the live state, and the two others, made when it first sets their
// transparency, take it and are the ones their own commands then open.
void OptionsTest::smallDialogsAreMadeWhenFirstAskedFor() {
    AppFixture app;
    TForm1& form = app.Start();
    // The search goes by child type because reaching a dialog through form.OPT would itself create
    // it. WithOptions is avoided below for the same reason, and the timer is tied to the form
    // instead.
    QVERIFY(form.findChildren<TToolDialog*>().isEmpty());
    form.ActionToolBar1->setVisible(false);
    bool modal = false;
    bool panel = true;
    QTimer::singleShot(0, &form, [&] {
        TOPT* opt = form.findChild<TOPT*>();
        QVERIFY(opt != nullptr);
        modal = QApplication::activeModalWidget() == opt;
        panel = opt->Panel1->isChecked();
        opt->AB1->setChecked(true);
        opt->TB1->setValue(100);
        opt->Button1->click();
    });
    form.ActionManager1->Action("OPTIONS")->trigger();
    QVERIFY(modal);
    QVERIFY(!panel);
    QCOMPARE(Value(app, "ShowPanel"), "<none>");
    // The options dialog plus the two others. The count must come before DrawnLevels, which asks
    // for every dialog and would create a missing one.
    QCOMPARE(form.findChildren<TToolDialog*>().size(), 3);
    QCOMPARE(DrawnLevels(form), (Windows{100, 100, 100, 100}));

    TGString* shown = nullptr;
    QTimer::singleShot(0, &form, [&] {
        // The cast gives null if some other window is modal, and the comparison after the trigger
        // then fails.
        shown = qobject_cast<TGString*>(QApplication::activeModalWidget());
        if (shown != nullptr) {
            shown->reject();
        }
    });
    form.ActionManager1->Action("StringIn")->trigger();
    QCOMPARE(shown, form.GString.Get());
    // Still three, so the command opened the existing dialog and did not make a second one.
    QCOMPARE(form.findChildren<TToolDialog*>().size(), 3);
}

// OptionsTest is declared with Q_OBJECT in a source file, so its moc file has to be included after
// the class; without it the meta-object code would be missing at link time.
QTEST_MAIN(OptionsTest)
#include "options_test.moc"
