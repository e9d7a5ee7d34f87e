#include <gtest/gtest.h>

#include <string>

#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/letter_case.h"
#include "transform/line_breaks.h"

namespace {

using namespace transform;

TEST(LetterCase, ChangesLettersOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Case cases[] = {
        {"Ёлка Tree", "\xA8\xEB\xEA\xE0 Tree", "\xB8\xEB\xEA\xE0 tree", "\xA8\xCB\xCA\xC0 TREE"},
        {"whole alphabets", "AZ\xC0\xDF", "az\xE0\xFF", "AZ\xC0\xDF"},
        {"Ukrainian and Belarusian Ґ Є І Ї Ў", "\xA5\xAA\xB2\xAF\xA1", "\xB4\xBA\xB3\xBF\xA2",
         "\xA5\xAA\xB2\xAF\xA1"},
        {"Serbian and Macedonian Ђ Ѓ Ј Љ Ѕ", "\x80\x81\xA3\x8A\xBD", "\x90\x83\xBC\x9A\xBE",
         "\x80\x81\xA3\x8A\xBD"},
        {"digits, signs, µ and line breaks stay", "09!\xB9\xAB\xBB\xB5\r\n",
         "09!\xB9\xAB\xBB\xB5\r\n", "09!\xB9\xAB\xBB\xB5\r\n"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLowerCase(c.text), c.lower) << c.name;
        EXPECT_EQ(ToUpperCase(c.lower), c.upper) << c.name;
    }
}

TEST(Blanks, OnlyTheBlankGoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b  c", "abc"},
        {"abc", "abc"},
        {"a\tb\xA0"
         "c\r\n",
         "a\tb\xA0"
         "c\r\n"},
        {"   ", ""},
        {std::string("a \0b", 4), std::string("a\0b", 3)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DeleteBlanks(text), expected) << text;
    }
}

std::string AllBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    return all;
}

// The cipher's and the mask's values are part of every file already scrambled: they must not
// change. With the one-byte code "b": 'A' + 'b' - 1 + M.
TEST(KeyedCipher, FixedValuesOfTheConstants) {
    EXPECT_EQ(KeyedCipher("A", "b", CipherDirection::kEncrypt), "\xFC");
    EXPECT_EQ(KeyedCipher("\xFC", "b", CipherDirection::kDecrypt), "A");
    EXPECT_EQ(XorText("A"), "\xC7");
}

TEST(KeyedCipher, LineBreaksAndBlanksKeepTheirPlaces) {
    const std::string text = "\xCF\xF0\xE8 \xE2\xE5\xF2\r\nmir \n\r";
    for (const std::string& result :
         {KeyedCipher(text, "code", CipherDirection::kEncrypt),
          KeyedCipher(text, "code", CipherDirection::kDecrypt), XorText(text)}) {
        ASSERT_EQ(result.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n' || text[i] == ' ') {
                EXPECT_EQ(result[i], text[i]) << i;
            }
        }
    }
}

TEST(KeyedCipher, DecryptingWithTheSameCodeRestoresText) {
    // Russian and Latin letters, digits and signs; no pass of either direction meets LF, CR or a
    // blank on these with this code.
    const std::string text =
        "\xD1\xE5\xEA\xF0\xE5\xF2\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2, "
        "Secret 42!\r\n\xA8\xB8";
    const std::string code = "Kl1";
    const std::string secret = KeyedCipher(text, code, CipherDirection::kEncrypt);
    EXPECT_NE(secret, text);
    EXPECT_EQ(KeyedCipher(secret, code, CipherDirection::kDecrypt), text);
}

TEST(KeyedCipher, PassRule) {
    const std::string all = AllBytes();
    // Only the length and the last byte count while no earlier pass meets LF, CR or a blank.
    const std::string one = KeyedCipher(all, "xyz", CipherDirection::kEncrypt);
    const std::string other = KeyedCipher(all, "abz", CipherDirection::kEncrypt);
    int alike = 0;
    for (int c = 0; c < 256; ++c) {
        alike += one[c] == other[c];
    }
    EXPECT_GE(alike, 256 - 4 * 3) << "at most two earlier passes of each code can hit";

    // A first pass that makes a blank keeps it, and decrypting leaves it a blank:
    // 'A' + 0x87 - 2 + M = 0x20.
    const std::string code = "\x87z";
    EXPECT_EQ(KeyedCipher("A", code, CipherDirection::kEncrypt), " ");
    EXPECT_EQ(KeyedCipher(" ", code, CipherDirection::kDecrypt), " ");

    EXPECT_EQ(KeyedCipher(all, "", CipherDirection::kEncrypt), all) << "empty code";
}

TEST(Xor, TwiceRestoresAllButWhatBecameLineBreakOrBlank) {
    const std::string all = AllBytes();
    const std::string twice = XorText(XorText(all));
    for (int c = 0; c < 256; ++c) {
        const char masked = static_cast<char>(c ^ kXorMask);
        const bool lost = masked == '\r' || masked == '\n' || masked == ' ';
        EXPECT_EQ(twice[c], lost ? masked : static_cast<char>(c)) << c;
    }
}

}  // namespace

namespace {

TEST(EditorText, LinesEndWithCrLfAndTheTextAtItsFirstZeroByte) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"", ""},         {"a\r\nb", "a\r\nb"},   {"a\nb\rc", "a\r\nb\r\nc"}, {"\n\r", "\r\n\r\n"},
        {"a\r", "a\r\n"}, {"\r\n\n", "\r\n\r\n"}, {"kept\0lost\n"sv, "kept"}, {"\0"sv, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transform::AsEditorText(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
