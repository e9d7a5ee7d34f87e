// Colouring on, then typing in the middle of a page: the time from a key press to the coloured
// line painted, per keystroke, driving the real main window offscreen.
//   QT_QPA_PLATFORM=offscreen build/bench/bench/highlight_typing PAGE...
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "silent_dialogs.h"
#include "timing.h"
#include "ui/action_manager.h"
#include "ui/file_io.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::printf("%-22s %12s %16s %18s\n", "page", "bytes", "switch on ms", "per keystroke ms");
    for (int i = 1; i < argc; ++i) {
        BenchWindow window;
        TForm1& form = *window.form;
        const std::string page = ReadWholeFile(QString::fromLocal8Bit(argv[i]));
        form.Memo1->SetText(page);
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        form.ActionManager1->Action("HTMLHight")->trigger();
        form.Memo1->viewport()->repaint();
        const double switch_on = Milliseconds(timer);

        form.Memo1->SetSelStart(form.Memo1->TextLength() / 2);
        form.Memo1->EnsureCaretVisible();
        QApplication::processEvents();
        std::vector<double> keys;
        for (const char key : std::string("<b>word</b> ")) {
            timer.restart();
            QTest::keyClick(form.Memo1, key);
            form.Memo1->viewport()->repaint();
            keys.push_back(Milliseconds(timer));
        }
        std::printf("%-22s %12zu %16.1f %18.2f\n", argv[i], page.size(), switch_on, Median(keys));
    }
    return 0;
}
