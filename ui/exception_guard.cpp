/*
 * Keeps one process-wide handler and runs commands under it.
 */
#include "ui/exception_guard.h"

#include <utility>

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetExceptionHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

void RunGuarded(const std::function<void()>& action) {
    if (!Handler()) {
        action();
        return;
    }
    // Cancellation must be caught before the catch-all, which would report it. Reporting happens
    // inside the catch, so the handler can rethrow to inspect the exception.
    try {
        action();
    } catch (const CommandCancelled&) {
    } catch (...) {
        ReportException();
    }
}

void ReportException() {
    if (Handler()) {
        Handler()();
    }
}
