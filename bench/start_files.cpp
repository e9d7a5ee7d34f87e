// Starts and closes the main window (offscreen) over a program directory whose Links.txt names
// COUNT existing files, and reports how long start-up and the close took; with a main.ini of
// INI_MIB mebibytes as well when given:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/start_files COUNT [INI_MIB]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "silent_dialogs.h"
#include "ui/exception_guard.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_files COUNT [INI_MIB]\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    QTemporaryDir program_dir;
    QDir(program_dir.path()).mkdir("docs");
    std::string links;
    for (int i = 0; i < count; ++i) {
        const QString path = program_dir.path() + "/docs/" + QString::number(i) + ".txt";
        QFile(path).open(QIODevice::WriteOnly);
        links += path.toStdString() + "\r\n";
    }
    QFile links_file(program_dir.path() + "/Links.txt");
    links_file.open(QIODevice::WriteOnly);
    links_file.write(links.data(), static_cast<qint64>(links.size()));
    links_file.close();
    if (argc > 2) {
        QFile ini(program_dir.path() + "/main.ini");
        ini.open(QIODevice::WriteOnly);
        const std::string comment = "; " + std::string(1021, 'x') + "\r\n";
        for (long i = 0; i < std::atol(argv[2]) * 1024; ++i) {
            ini.write(comment.data(), static_cast<qint64>(comment.size()));
        }
        ini.write("[Editor]\r\nEdTOP=5\r\n");
    }

    SilentDialogs dialogs;
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.dialogs = &dialogs;
    QElapsedTimer timer;
    timer.start();
    {
        TForm1 form(options);
        std::printf("start-up: %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.restart();
        form.close();
        RunGuarded([&] { form.FormDestroy(); });
    }
    std::printf("close: %lld ms\n", static_cast<long long>(timer.elapsed()));
    return 0;
}
