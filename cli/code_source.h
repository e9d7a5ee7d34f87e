#pragma once

#include <string>

namespace fx {

// The cipher's code, from a file or typed on the terminal; never from the command line, where
// other users and the shell history would see it.
//
// From a file: its bytes, less one final line break. From the terminal: read without echo; on a
// UTF-8 terminal the typed text is turned into Windows-1251, so that a code typed here gives the
// same bytes as the same code typed in the editor.
std::string ReadCodeFile(const std::string& path);
std::string AskCodeOnTerminal(const std::string& prompt);

}  // namespace fx
