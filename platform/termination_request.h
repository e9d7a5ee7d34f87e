#pragma once

#include <QObject>
#include <functional>

// A request from the system to end the program (SIGTERM at logout or from a process manager,
// SIGHUP when the terminal goes away). It reaches the event loop as `on_request`, so the program
// closes as when the user closes its window: a modified document is offered for saving and the
// settings are written.
namespace platform {

// Installs the handlers for the whole process; `on_request` runs in the event loop. Call once.
void OnTerminationRequest(QObject* context, std::function<void()> on_request);

}  // namespace platform
