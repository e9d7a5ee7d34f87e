/*
 * Turns SIGTERM and SIGHUP into a callback in the event loop: the handler writes a byte to one end
 * of a socket pair, and a notifier on the other end runs the callback. The handlers are installed
 * last, once the pair and its reader exist.
 */
#include "platform/termination_request.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

namespace platform {
namespace {

// The signal handler may only write to a descriptor; the event loop reads the other end.
int g_signal_socket[2] = {-1, -1};

void WriteSignalByte(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signal_socket[0], &byte, 1);
}

}  // namespace

void OnTerminationRequest(QObject* context, std::function<void()> on_request) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_socket) !=
        0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signal_socket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [on_request = std::move(on_request)] {
                         char bytes[16];
                         // Empties the socket, so signals that pile up give one request; being
                         // non-blocking, the last read fails instead of waiting.
                         while (::read(g_signal_socket[1], bytes, sizeof bytes) > 0) {
                         }
                         on_request();
                     });
    struct sigaction action = {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace platform
