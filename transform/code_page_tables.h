#pragma once

#include <array>

// KOI8-R and ISO-8859-5 against Unicode, whole (signs and box drawing too), as files in those code
// pages hold them. Bytes 0x00-0x7F are ASCII. DOS-866 has its table in dos866.h.
namespace transform {

const std::array<char16_t, 256>& Koi8rToUnicodeTable();
const std::array<char16_t, 256>& Iso88595ToUnicodeTable();

}  // namespace transform
