// Typing in the middle of a document with spell checking off and on: the time from a key press
// to the rows it changed painted, per keystroke, driving the real main window offscreen. The
// difference is what checking costs a keystroke.
//   QT_QPA_PLATFORM=offscreen build/bench/bench/spell_typing [--html] FILE...
// --html switches HTML colouring on first, as for a page.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "silent_dialogs.h"
#include "timing.h"
#include "ui/action_manager.h"
#include "ui/file_io.h"

namespace {

// The median keystroke of one window, typing Russian and English words and a misspelt one in the
// middle.
double KeystrokeMs(const std::string& text, bool html, bool spell) {
    BenchWindow window;
    TForm1& form = *window.form;
    form.Memo1->SetText(text);
    if (html) {
        form.ActionManager1->Action("HTMLHight")->trigger();
    }
    if (spell) {
        form.ActionManager1->Action("SpellCheck")->trigger();
    }
    form.Memo1->SetSelStart(form.Memo1->TextLength() / 2);
    form.Memo1->EnsureCaretVisible();
    // The dictionaries are read in the background: let them arrive and the screen be checked.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    form.Memo1->viewport()->repaint();
    std::vector<double> keys;
    QElapsedTimer timer;
    for (const QChar key :
         QStringLiteral("Привет мир, hello превет. Сегодня холодно, ещё малако и text. ")) {
        timer.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QApplication::sendEvent(form.Memo1, &press);
        // What the key changed is painted as the window paints it: only the rows it dirtied.
        QApplication::processEvents();
        keys.push_back(Milliseconds(timer));
    }
    return Median(keys);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool html = false;
    std::printf("%-28s %12s %10s %10s %10s\n", "file", "bytes", "off ms", "on ms", "cost ms");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0) {
            html = true;
            continue;
        }
        const std::string text = ReadWholeFile(QString::fromLocal8Bit(argv[i]));
        // Taken in turn, so that a busy machine weighs on both alike.
        std::vector<double> offs;
        std::vector<double> ons;
        for (int round = 0; round < 5; ++round) {
            offs.push_back(KeystrokeMs(text, html, false));
            ons.push_back(KeystrokeMs(text, html, true));
        }
        const double off = Median(offs);
        const double on = Median(ons);
        std::printf("%-28s %12zu %10.3f %10.3f %10.3f\n", argv[i], text.size(), off, on, on - off);
    }
    return 0;
}
