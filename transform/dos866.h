#pragma once

#include <array>
#include <string>
#include <string_view>

#include "transform/byte_map.h"

namespace transform {

// DOS-866 against Unicode: bytes 0x00-0x7F are ASCII.
const std::array<char16_t, 256>& Dos866ToUnicodeTable();

// Windows-1251 to DOS-866 and back, byte for byte. A character found in both code pages becomes
// its counterpart; the others take the stand-ins documented in dos866.cpp.
const ByteMap& WinToDosMap();
const ByteMap& DosToWinMap();

std::string WinToDos(std::string_view text);
std::string DosToWin(std::string_view text);

}  // namespace transform
