#pragma once

#include <optional>
#include <string>

// The controlling terminal, for a secret typed by the user.
namespace platform {

// Shows `prompt` on the terminal and reads one line without echoing it; the line break is not
// part of the result. Nothing when the process has no terminal.
std::optional<std::string> ReadLineUnseen(const std::string& prompt);

// True when the terminal's characters are UTF-8.
bool TerminalIsUtf8();

}  // namespace platform
