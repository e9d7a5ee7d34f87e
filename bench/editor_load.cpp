// Opens a file the way start-up does (offscreen), then types, pages and turns the wheel in it,
// and reports how long each step took; bench/surface_x11.sh measures the same beside other
// editors under X. Run under /usr/bin/time -v for the memory figure:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/editor_load [--no-wrap] [--colour] [--at-end] FILE
// --no-wrap starts with word wrap off, --colour switches HTML colouring on after the load, and
// --at-end types at the end of the text instead of in its middle.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "silent_dialogs.h"
#include "ui/action_manager.h"
#include "ui/file_io.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer timer;
    timer.start();
    QApplication application(argc, argv);
    bool wrap = true;
    bool color = false;
    bool at_end = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-wrap") == 0) {
            wrap = false;
        } else if (std::strcmp(argv[i], "--colour") == 0) {
            color = true;
        } else if (std::strcmp(argv[i], "--at-end") == 0) {
            at_end = true;
        } else {
            file = argv[i];
        }
    }
    if (file == nullptr) {
        std::fprintf(stderr, "usage: editor_load [--no-wrap] [--colour] [--at-end] FILE\n");
        return 2;
    }
    QTemporaryDir program_dir;
    if (!wrap) {
        WriteWholeFile(program_dir.path() + "/main.ini", "[Editor]\r\nWordWrap=0\r\n");
    }
    SilentDialogs dialogs;
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.command_line_file = QString::fromLocal8Bit(file);
    options.dialogs = &dialogs;

    TForm1 form(options);
    form.show();
    QApplication::processEvents();
    std::printf("load and first paint: %lld ms\n", static_cast<long long>(timer.elapsed()));

    TRichEdit* memo = form.Memo1;
    while (memo->Settling()) {
        QApplication::processEvents();
    }
    std::printf("every screen line counted: %lld ms\n", static_cast<long long>(timer.elapsed()));
    if (color) {
        timer.restart();
        form.ActionManager1->Action("HTMLHight")->trigger();
        memo->viewport()->repaint();
        std::printf("colouring on, painted: %lld ms\n", static_cast<long long>(timer.elapsed()));
        while (memo->Settling()) {
            QApplication::processEvents();
        }
    }
    memo->SetSelStart(at_end ? memo->TextLength() : memo->TextLength() / 2);
    memo->EnsureCaretVisible();
    QApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < 50; ++i) {
        timer.restart();
        QTest::keyClick(memo, Qt::Key_A);
        QApplication::processEvents();
        keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("typing, median per key: %.2f ms\n", Median(keys));

    std::vector<double> pages;
    for (int i = 0; i < 50; ++i) {
        timer.restart();
        QTest::keyClick(memo, Qt::Key_PageDown);
        memo->viewport()->repaint();
        pages.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("page down with repaint, median: %.2f ms\n", Median(pages));

    // A notch of the mouse wheel, as the window system sends it, painted as the event loop
    // paints it: the lines on screen move and only those brought in are drawn.
    std::vector<double> notches;
    const QPoint middle = memo->viewport()->rect().center();
    for (int i = 0; i < 50; ++i) {
        QWheelEvent wheel(middle, memo->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        timer.restart();
        QApplication::sendEvent(memo->viewport(), &wheel);
        QApplication::processEvents();
        notches.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("wheel notch with repaint, median: %.2f ms\n", Median(notches));

    std::vector<double> saves;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        memo->Lines().SaveToFile(program_dir.path() + "/saved.txt");
        saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("save, median: %.2f ms\n", Median(saves));
    return 0;
}
