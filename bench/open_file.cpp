// Opens FILE as the open command does (its format found, decoded, loaded into the editor) RUNS
// times and prints the median time of the decoding and of the whole open, with the memory the
// first open took beyond what the process held before it:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/open_file FILE [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor/document_file.h"
#include "editor/rich_edit.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's resident memory now and at its peak since the last reset, in KiB.
long StatusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::atol(line.c_str() + std::string(key).size());
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_file FILE [RUNS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> decodes;
    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        // A new editor each time, so that no run pays for freeing the document of the last.
        auto memo = std::make_unique<TRichEdit>();
        ResetPeak();
        const long before = StatusKib("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        DocumentFile file = ReadDocumentFile(path);
        decodes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const long decoded_peak = StatusKib("VmHWM:");
        const std::size_t text = file.text.size();
        memo->Lines().LoadText(std::move(file.text));
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (run == 0) {
            std::printf(
                "%s: %s, decoded %.1f MiB\n", argv[1],
                ReadDocumentFile(path).taken_as_is == transform::Loss::kNone ? "decoded" : "as is",
                static_cast<double>(text) / (1 << 20));
            std::printf(
                "memory of the decoding beyond the decoded text: %.1f MiB\n",
                (static_cast<double>(decoded_peak - before) * 1024 - static_cast<double>(text)) /
                    (1 << 20));
        }
    }
    std::printf("decode, median of %d: %.0f ms\n", runs, Median(decodes));
    std::printf("open (decode and load into the editor), median of %d: %.0f ms\n", runs,
                Median(opens));
    return 0;
}
