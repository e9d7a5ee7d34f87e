#pragma once

#include <cstddef>
#include <string>

namespace fx {

// A code file larger than this is refused: read no further, and no key made of part of it.
inline constexpr std::size_t kCodeFileLimit = 64u << 10;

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
