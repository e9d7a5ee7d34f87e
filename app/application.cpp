#include "app/application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>
#include <memory>

#include "app/command_line.h"
#include "app/documents.h"
#include "app/file_read_ahead.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "platform/file_name.h"
#include "platform/font_warm_up.h"
#include "platform/session_bus.h"
#include "platform/termination_request.h"
#include "ui/exception_guard.h"
#include "ui/program_dir.h"
#include "ui/texts.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException();
        return false;
    }
}

void InstallRussianQtTexts(QCoreApplication& application) {
    auto* qt_texts = new QTranslator(&application);
    if (qt_texts->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(qt_texts);
    }
}

int RunOrvanel(int argc, char** argv) {
    // First of all: it may set the environment, which no other thread may read meanwhile.
    platform::MarkUnreachableSessionBus();
    platform::FontWarmUp fonts;
    // The file is read while Qt starts and the window is built, so that its first screen is
    // there as soon as the window is.
    const QString file = platform::AbsoluteFileName(CommandLineFile(argc, argv));
    TFileReadAhead read_ahead(file);
    QtArguments qt(argv);
    TApplication application(qt.argc, qt.argv);
    // Qt's painting splits a large fill among the threads of this pool, one for each core by
    // default: the editor's fills are small, and a dozen idle threads only cost their memory and
    // their start at the first paint.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    fonts.Wait();
    application.setApplicationName(texts::kApplicationTitle);
    application.setDesktopFileName(QStringLiteral("org.orvanel.Orvanel"));
    InstallRussianQtTexts(application);

    StartOptions options;
    options.program_dir = DetectProgramDir();
    options.data_dirs = InstalledDataDirs();
    options.user_data_dir = UserDataDir();
    options.command_line_file = file;
    options.read_ahead = &read_ahead;
    auto form = std::make_unique<TForm1>(options);
    // The window's own resources are registered with it.
    application.setWindowIcon(QIcon(QStringLiteral(":/orvanel.svg")));
    form->show();
    // The unsaved text is on the disk before anything is asked: the system may not wait for an
    // answer.
    platform::OnTerminationRequest(form.get(), [&form] {
        form->Documents().Recovery().Flush();
        form->close();
    });
    const int result = application.exec();
    RunGuarded([&] { form->FormDestroy(); });
    return result;
}
