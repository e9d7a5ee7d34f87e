#pragma once

#include <string>
#include <string_view>

#include "transform/byte_map.h"

namespace transform {

// Windows-1251 case: the Latin letters and every Cyrillic letter of the code page (Ё/ё and the
// letters of the other Slavic alphabets included) change case; all other bytes stay.
const ByteMap& LowerCaseMap();
const ByteMap& UpperCaseMap();

std::string ToLowerCase(std::string_view text);
std::string ToUpperCase(std::string_view text);

}  // namespace transform
