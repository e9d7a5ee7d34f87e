// The recovery journal's cost per keystroke: types into a large file (offscreen) with the
// journal kept and without it, in turns, and reports the median and the slowest keys of each.
// The first keys of a run also see the copy of the file being made beside the journal, and are
// reported apart.
//   QT_QPA_PLATFORM=offscreen build/bench/bench/journal_typing FILE [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/documents.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "editor/rich_edit.h"
#include "silent_dialogs.h"
#include "ui/document_state.h"

namespace {

constexpr int kKeys = 400;

struct Figures {
    double first_p99_ms;  // the first keys, while the copy of the file is being made
    double median_ms;
    double p99_ms;
    double flush_ms;
};

std::vector<double> TypeKeys(TRichEdit* memo) {
    std::vector<double> keys;
    QElapsedTimer timer;
    for (int i = 0; i < kKeys; ++i) {
        timer.restart();
        QTest::keyClick(memo, static_cast<Qt::Key>(Qt::Key_A + i % 26));
        QApplication::processEvents();
        keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

Figures Type(const char* file, bool journal) {
    QTemporaryDir program_dir;
    QTemporaryDir data_dir;
    SilentDialogs dialogs;
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.command_line_file = QString::fromLocal8Bit(file);
    options.dialogs = &dialogs;
    if (journal) {
        options.user_data_dir = data_dir.path();
    }
    TForm1 form(options);
    form.show();
    TRichEdit* memo = form.Memo1;
    while (memo->Settling()) {
        QApplication::processEvents();
    }
    memo->SetSelStart(memo->TextLength() / 2);
    memo->EnsureCaretVisible();
    QApplication::processEvents();
    const std::vector<double> first = TypeKeys(memo);
    // The copy done and the first burst on the disk: typing as it goes on from then.
    QTest::qWait(1500);
    const std::vector<double> keys = TypeKeys(memo);
    QElapsedTimer timer;
    timer.start();
    form.Documents().Recovery().Flush();
    const double flush = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    form.Document().SetModified(false);
    return {first[first.size() * 99 / 100], keys[keys.size() / 2], keys[keys.size() * 99 / 100],
            flush};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: journal_typing FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> with_p99;
    std::vector<double> without_p99;
    std::vector<double> flushes;
    std::vector<double> with_first;
    std::vector<double> without_first;
    for (int run = 0; run < runs; ++run) {
        const Figures off = Type(argv[1], false);
        const Figures on = Type(argv[1], true);
        without.push_back(off.median_ms);
        without_p99.push_back(off.p99_ms);
        with.push_back(on.median_ms);
        with_p99.push_back(on.p99_ms);
        flushes.push_back(on.flush_ms);
        with_first.push_back(on.first_p99_ms);
        without_first.push_back(off.first_p99_ms);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("per key, without the journal: median %.3f ms, 99th percentile %.3f ms\n",
                median(without), median(without_p99));
    std::printf("per key, with the journal:    median %.3f ms, 99th percentile %.3f ms\n",
                median(with), median(with_p99));
    std::printf(
        "first %d keys, 99th percentile: %.3f ms without, %.3f ms with (copying the file)\n", kKeys,
        median(without_first), median(with_first));
    std::printf("writing and syncing %d keys of journal: %.3f ms\n", kKeys, median(flushes));
    return 0;
}
