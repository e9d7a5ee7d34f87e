#include <langinfo.h>
#include <termios.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"

namespace platform {
namespace {

// The signals that end the program from the keyboard or from outside while the terminal is
// silent; each puts the terminal's settings back before the program ends as it would have.
constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What the signal handler needs: it may touch nothing else.
volatile std::sig_atomic_t silent_fd = -1;
termios saved_settings{};
std::array<struct sigaction, kEndingSignals.size()> previous_actions{};

void RestoreAndEnd(int signal_number) {
    if (silent_fd >= 0) {
        tcsetattr(silent_fd, TCSAFLUSH, &saved_settings);
    }
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (kEndingSignals[i] == signal_number) {
            sigaction(signal_number, &previous_actions[i], nullptr);
        }
    }
    raise(signal_number);
}

// Echo off for as long as it lives, whichever way the program leaves it.
class SilentTerminal {
public:
    explicit SilentTerminal(int fd) {
        if (tcgetattr(fd, &saved_settings) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = RestoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], &action, &previous_actions[i]);
        }
        silent_fd = fd;
        termios silent = saved_settings;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &silent);
    }
    ~SilentTerminal() {
        if (silent_fd < 0) {
            return;
        }
        tcsetattr(silent_fd, TCSAFLUSH, &saved_settings);
        silent_fd = -1;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
        }
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;
};

}  // namespace

std::optional<std::string> ReadLineUnseen(const std::string& prompt) {
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) {
        return std::nullopt;
    }
    std::string typed;
    {
        const SilentTerminal silent(fileno(tty));
        std::fputs(prompt.c_str(), tty);
        std::fflush(tty);
        for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty)) {
            typed += static_cast<char>(c);
        }
    }
    std::fputs("\n", tty);
    std::fclose(tty);
    return typed;
}

bool TerminalIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace platform
