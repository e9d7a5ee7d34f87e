#pragma once

#include <string>

namespace fx {

// The cipher's code, from a file or typed on the terminal; never from the command line, where
// other users and the shell history would see it.
//
// A code is the Windows-1251 bytes of what the user typed, wherever it was typed, so that the
// same code gives the same key here and in the editor. From a file: less one final line break; a
// file that is well-formed UTF-8 (as editors on this system write it) is turned into
// Windows-1251, any other file is taken as Windows-1251 bytes. From the terminal: read without
// echo; on a UTF-8 terminal the typed text is turned into Windows-1251.
std::string ReadCodeFile(const std::string& path);
std::string AskCodeOnTerminal(const std::string& prompt);

}  // namespace fx
