#pragma once

#include <QApplication>

// The application object. Events that reach a handler outside RunGuarded still never carry an
// exception into Qt: notify catches it and reports it like any failed command.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates the application, the main window and the dialogs, and runs the message loop.
int RunOrvanel(int argc, char** argv);
