/*
 * Checks that the Windows-1251 mapping and its inverse agree byte by byte, match known characters,
 * and report code points that have no byte.
 */
#include "transform/cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
    for (int byte = 1; byte < 256; ++byte) {
        const char16_t code_point = cp1251::ToUnicode(static_cast<unsigned char>(byte));
        // The assertion ends the test at the first unrepresentable code point, so FromUnicode is
        // called only with values that Representable accepts.
        ASSERT_TRUE(cp1251::Representable(code_point)) << byte;
        EXPECT_EQ(cp1251::FromUnicode(code_point), byte);
    }
}

TEST(Cp1251, KnownLetters) {
    struct Case {
        unsigned char byte;
        char16_t code_point;
    };
    const Case cases[] = {
        {0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
        {0x88, u'€'}, {0x98, 0x0098}, {0xA0, 0x00A0}, {'A', u'A'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251::ToUnicode(c.byte), c.code_point);
    }
}

TEST(Cp1251, CodePointsWithoutAFormAreReported) {
    for (char16_t code_point : {u'ä', u'Ω', u'中', char16_t{0x2028}}) {
        EXPECT_FALSE(cp1251::Representable(code_point));
    }
}

}  // namespace
