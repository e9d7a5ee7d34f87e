#pragma once

#include <QApplication>

// The application object. Events that reach a handler outside RunGuarded still never carry an
// exception into Qt: notify catches it and reports it like any failed command.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own texts (standard buttons, file dialogs) in Russian.
void InstallRussianQtTexts(QCoreApplication& application);

// Creates the application, the main window and the dialogs, and runs the message loop.
int RunOrvanel(int argc, char** argv);
