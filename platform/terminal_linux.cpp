#include <langinfo.h>
#include <termios.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"

namespace platform {

std::optional<std::string> ReadLineUnseen(const std::string& prompt) {
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) {
        return std::nullopt;
    }
    termios saved{};
    const bool quiet = tcgetattr(fileno(tty), &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &silent);
    }
    std::fputs(prompt.c_str(), tty);
    std::fflush(tty);
    std::string typed;
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty)) {
        typed += static_cast<char>(c);
    }
    if (quiet) {
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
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
