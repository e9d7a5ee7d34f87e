#include "app/application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/exception_guard.h"
#include "app/main_window.h"
#include "app/program_dir.h"
#include "app/texts.h"
#include "platform/file_name.h"
#include "platform/termination_request.h"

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
    TApplication application(argc, argv);
    application.setApplicationName(texts::kApplicationTitle);
    application.setDesktopFileName(QStringLiteral("org.orvanel.Orvanel"));
    InstallRussianQtTexts(application);

    StartOptions options;
    options.program_dir = DetectProgramDir();
    options.data_dirs = InstalledDataDirs();
    // The name exactly as given, also when it is not UTF-8: Qt's own arguments() would replace
    // such bytes, and the document would be saved under another name.
    if (argc > 1) {
        options.command_line_file = platform::FileNameFromBytes(QByteArray(argv[1]));
    }
    auto form = std::make_unique<TForm1>(options);
    // The window's own resources are registered with it.
    application.setWindowIcon(QIcon(QStringLiteral(":/orvanel.svg")));
    form->CreateDialogs();
    form->show();
    platform::OnTerminationRequest(form.get(), [&form] { form->close(); });
    const int result = application.exec();
    RunGuarded([&] { form->FormDestroy(); });
    return result;
}
