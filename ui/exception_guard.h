#pragma once

#include <functional>

// The one place where a failed command ends: every handler runs through RunGuarded, and what it
// throws goes to the installed handler (the main window's MyExcept), never across Qt's event
// loop. Until a handler is installed, exceptions pass through.
void SetExceptionHandler(std::function<void()> handler);
// Ends a command that the user chose not to finish (a question answered with Cancel deep inside
// it): RunGuarded stops the command there and shows nothing.
struct CommandCancelled {};
void RunGuarded(const std::function<void()>& action);
// The installed handler, for the application object's last-resort catch.
void ReportException();
