// Prints a file the way "Печать" does (offscreen, to a PDF file) and reports how long it took and
// the longest time the window's event loop went unserved meanwhile. With a third argument, the
// progress box is cancelled after that many milliseconds, and the time the printing took to stop
// is reported.
//   QT_QPA_PLATFORM=offscreen build/bench/bench/print_document FILE OUT.pdf [CANCEL_MS]
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "silent_dialogs.h"
#include "ui/action_manager.h"

namespace {

class PdfDialogs : public SilentDialogs {
public:
    explicit PdfDialogs(QString path) : path_(std::move(path)) {}
    bool ChoosePrinter(QPrinter& printer) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_document FILE OUT.pdf [CANCEL_MS]\n");
        return 2;
    }
    QTemporaryDir program_dir;
    PdfDialogs dialogs(QString::fromLocal8Bit(argv[2]));
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.command_line_file = QString::fromLocal8Bit(argv[1]);
    options.dialogs = &dialogs;
    TForm1 form(options);
    form.show();
    QApplication::processEvents();

    // A tick every 20 ms: the longest gap between two is how long the window went unserved.
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    QElapsedTimer clock;
    qint64 cancelled_at = -1;
    if (argc > 3) {
        QTimer::singleShot(std::atoi(argv[3]), [&] {
            if (auto* progress = form.findChild<QProgressDialog*>()) {
                cancelled_at = clock.elapsed();
                progress->cancel();
            }
        });
    }
    since_tick.start();
    ticker.start();
    clock.start();
    form.ActionManager1->Action("PrintText")->trigger();
    const qint64 total = clock.elapsed();
    std::printf("printing: %lld ms, longest unserved gap: %lld ms\n", static_cast<long long>(total),
                static_cast<long long>(longest_gap));
    if (cancelled_at >= 0) {
        std::printf("stopped %lld ms after the cancel\n",
                    static_cast<long long>(total - cancelled_at));
    }
    return 0;
}
