#include "transform/letter_case.h"

#include "transform/cp1251.h"

namespace transform {
namespace {

// Upper-case letters of the code page against their lower-case forms, in Unicode; the case pairs
// are derived through the code page's own table rather than listed by byte.
char16_t LowerOf(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я')) {
        return static_cast<char16_t>(c + 0x20);
    }
    if ((c >= u'Ѐ' && c <= u'Џ')) {
        return static_cast<char16_t>(c + 0x50);
    }
    if (c == u'Ґ') {
        return u'ґ';
    }
    return c;
}

ByteMap MakeCaseMap(bool to_lower) {
    ByteMap map = IdentityMap();
    for (int b = 0; b < 256; ++b) {
        const char16_t upper = cp1251::ToUnicode(static_cast<unsigned char>(b));
        const char16_t lower = LowerOf(upper);
        if (lower == upper || !cp1251::Representable(lower)) {
            continue;
        }
        const unsigned char lower_byte = cp1251::FromUnicode(lower);
        if (to_lower) {
            map[b] = lower_byte;
        } else {
            map[lower_byte] = static_cast<unsigned char>(b);
        }
    }
    return map;
}

}  // namespace

const ByteMap& LowerCaseMap() {
    static const ByteMap map = MakeCaseMap(true);
    return map;
}

const ByteMap& UpperCaseMap() {
    static const ByteMap map = MakeCaseMap(false);
    return map;
}

std::string ToLowerCase(std::string_view text) {
    return MapBytes(text, LowerCaseMap());
}

std::string ToUpperCase(std::string_view text) {
    return MapBytes(text, UpperCaseMap());
}

}  // namespace transform
