// Opens a file the way start-up does (offscreen), then types and scrolls in it, and reports how
// long each step took. Run under /usr/bin/time -v for the memory figure:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/editor_load FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "app/rich_edit.h"
#include "silent_dialogs.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_load FILE\n");
        return 2;
    }
    QTemporaryDir program_dir;
    SilentDialogs dialogs;
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.command_line_file = QString::fromLocal8Bit(argv[1]);
    options.dialogs = &dialogs;

    QElapsedTimer timer;
    timer.start();
    TForm1 form(options);
    form.show();
    QApplication::processEvents();
    std::printf("load and first paint: %lld ms\n", static_cast<long long>(timer.elapsed()));

    TRichEdit* memo = form.Memo1;
    memo->SetSelStart(memo->TextLength() / 2);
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
    return 0;
}
