/*
 * Pins down the byte-level text operations: letter case, blank deletion, the keyed cipher, the XOR
 * mask and line breaks. The cipher tests share AllBytes, which supplies every byte value, Codes,
 * which supplies codes with telling shifts, and Kept, which names the bytes that must neither
 * change into others nor be produced. ByThePasses is a second model of the cipher, used to find
 * the bytes whose encrypted form has to stay as it was. Literals are code page bytes, so a letter
 * is one char.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
    // Pairs lie at different distances, so no single offset converts them: C0 to E0 is 32, A8 to
    // B8 is 16, 81 to 83 is 2 and B2 to B3 is 1.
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
        // The input is the lower column, not the text, so a letter must come back from its small
        // form.
        EXPECT_EQ(ToUpperCase(c.lower), c.upper) << c.name;
    }
}

TEST(Blanks, OnlyTheBlankGoes) {
    // Tab, the no-break space A0 and line breaks are not blanks here. The literal is split after
    // \xA0 because the c that follows would be read as another hex digit. The last pair gives its
    // lengths so that the zero byte is part of the string.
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

// Value b stands at index b, so after a byte-for-byte operation result[b] is what b became.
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
    // In numbers: 65 + 98 - 1 + M must be 252, so M is 90 modulo 256. Decrypting takes the same
    // shift, 187, away from 252 and gives 65 again.
    EXPECT_EQ(KeyedCipher("A", "b", CipherDirection::kEncrypt), "\xFC");
    EXPECT_EQ(KeyedCipher("\xFC", "b", CipherDirection::kDecrypt), "A");
    // 0x41 ^ 0x86 = 0xC7, which fixes the mask for this byte.
    EXPECT_EQ(XorText("A"), "\xC7");
}

TEST(KeyedCipher, LineBreaksAndBlanksKeepTheirPlaces) {
    const std::string text = "\xCF\xF0\xE8 \xE2\xE5\xF2\r\nmir \n\r";
    for (const std::string& result :
         {KeyedCipher(text, "code", CipherDirection::kEncrypt),
          KeyedCipher(text, "code", CipherDirection::kDecrypt), XorText(text)}) {
        // Stops the test on a length mismatch, since the loop below indexes the result by
        // positions of the text.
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
    // Without this, a cipher that changed nothing would pass the round trip.
    EXPECT_NE(secret, text);
    EXPECT_EQ(KeyedCipher(secret, code, CipherDirection::kDecrypt), text);
}

// The bytes that hold a text's layout, and the zero at which AsEditorText ends a text. A cipher
// that produced one of them would add a break or a blank, or cut the text short.
bool Kept(unsigned char c) {
    return c == 0 || c == '\n' || c == '\r' || c == ' ';
}

// The passes over the code as the editor made them before: each pass starts from the original
// byte, and a pass that met LF, CR or a blank kept it.
unsigned char ByThePasses(unsigned char c, std::string_view code, CipherDirection direction) {
    const unsigned n = static_cast<unsigned>(code.size());
    unsigned value = c;
    for (const char k : code) {
        if (value == '\n' || value == '\r' || value == ' ') {
            break;
        }
        // The arithmetic is unsigned and may wrap when n exceeds the other terms; the 0xFF mask
        // below still gives the right byte. For 'A' and the code 87 7A, the first shift is 135 - 2
        // + 90 = 223, and 65 + 223 = 288 becomes 32, a blank, so the second pass is not made.
        const unsigned shift = static_cast<unsigned char>(k) - n + kCipherOffset;
        value = (direction == CipherDirection::kEncrypt ? c + shift : c - shift) & 0xFF;
    }
    return static_cast<unsigned char>(value);
}

struct CodeCase {
    const char* name;
    std::string code;
};

// Codes named by their shift d = Kn - n + M: the walks past the kept bytes differ with it.
const std::vector<CodeCase>& Codes() {
    // Shifts are taken modulo 256: the code AA gives 170 - 1 + 90 = 259, so d = 3. There 7 steps
    // to 10 (LF), then 13 (CR), and first leaves the kept bytes at 16. With d = 128, 138 steps to
    // 10 and then back to itself. The 300-byte code has a length that does not fit in a byte.
    static const std::vector<CodeCase> codes = {
        {"one byte, b", "b"},
        {"the code k that made a zero of Hi <b>bold</b> tail", "k"},
        {"secret, whose passes ate Big", "secret"},
        {"a first pass that made a blank", "\x87z"},
        {"d = 3: 7 walks over LF and CR", "\xAA"},
        {"d = 10: 246 walks over zero and LF", "\xB1"},
        {"d = 128: the walk is a cycle of two", "'"},
        {"d = 0: nothing changes", "\xA7"},
        {"d = 255", "\xA6"},
        {"300 bytes", std::string(299, '\x9C') + "\x01"},
        {"Cyrillic", "\xCA\xEE\xE4"},
    };
    return codes;
}

TEST(KeyedCipher, EveryByteValueSurvivesARoundTripAndNoKeptByteIsMade) {
    const std::string all = AllBytes();
    for (const CodeCase& c : Codes()) {
        const std::string secret = KeyedCipher(all, c.code, CipherDirection::kEncrypt);
        ASSERT_EQ(secret.size(), all.size()) << c.name;
        // Both orders are tried, because each direction must undo the other over all 256 values.
        EXPECT_EQ(KeyedCipher(secret, c.code, CipherDirection::kDecrypt), all) << c.name;
        const std::string backwards = KeyedCipher(all, c.code, CipherDirection::kDecrypt);
        EXPECT_EQ(KeyedCipher(backwards, c.code, CipherDirection::kEncrypt), all) << c.name;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            // Equality checks two things at once: a kept byte turns into a kept byte, and no other
            // byte turns into one.
            EXPECT_EQ(Kept(static_cast<unsigned char>(secret[b])), Kept(byte))
                << c.name << ' ' << b;
            EXPECT_EQ(Kept(static_cast<unsigned char>(backwards[b])), Kept(byte))
                << c.name << ' ' << b;
        }
    }
}

TEST(KeyedCipher, EveryCodeLengthRoundTrips) {
    const std::string all = AllBytes();
    for (std::size_t n = 1; n <= 300; ++n) {
        std::string code;
        for (std::size_t i = 0; i < n; ++i) {
            // The last byte is 38n - 37 modulo 256, so the shift is 37n + 53. As 37 is odd,
            // lengths 1 to 256 go through all 256 shifts, each once.
            code += static_cast<char>(i * 37 + n);
        }
        const std::string secret = KeyedCipher(all, code, CipherDirection::kEncrypt);
        EXPECT_EQ(KeyedCipher(secret, code, CipherDirection::kDecrypt), all) << n;
        for (int b = 0; b < 256; ++b) {
            EXPECT_EQ(Kept(static_cast<unsigned char>(secret[b])),
                      Kept(static_cast<unsigned char>(b)))
                << n << ' ' << b;
        }
    }
}

TEST(KeyedCipher, TextsThePassesRestoredEncryptToTheSameBytes) {
    for (const CodeCase& c : Codes()) {
        for (int b = 1; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const unsigned char before = ByThePasses(byte, c.code, CipherDirection::kEncrypt);
            // What the editor could hold and get back: no zero on either side.
            if (before == 0 || ByThePasses(before, c.code, CipherDirection::kDecrypt) != byte) {
                continue;
            }
            const std::string one(1, static_cast<char>(byte));
            EXPECT_EQ(KeyedCipher(one, c.code, CipherDirection::kEncrypt),
                      std::string(1, static_cast<char>(before)))
                << c.name << ' ' << b;
            EXPECT_EQ(KeyedCipher(std::string(1, static_cast<char>(before)), c.code,
                                  CipherDirection::kDecrypt),
                      one)
                << c.name << ' ' << b;
        }
    }
}

TEST(KeyedCipher, TextsTheFaultCutShort) {
    struct Case {
        const char* name;
        std::string text;
        std::string code;
    };
    // With "k" the shift is 107 - 1 + 90 = 196, and '<' is 60, so the plain sum is 256, which
    // wraps to zero. With "secret" the last shift is 200, and 'B' (66) would give 266, which wraps
    // to LF.
    const Case cases[] = {
        {"Big lost to the passes", "Hello, Big World!", "secret"},
        {"a pass that made a zero", "Hi <b>bold</b> tail", "k"},
        {"a first pass that made a blank", "A", "\x87z"},
    };
    for (const Case& c : cases) {
        const std::string secret = KeyedCipher(c.text, c.code, CipherDirection::kEncrypt);
        EXPECT_EQ(secret.find('\0'), std::string::npos) << c.name;
        EXPECT_EQ(KeyedCipher(secret, c.code, CipherDirection::kDecrypt), c.text) << c.name;
    }
}

TEST(KeyedCipher, OnlyTheLengthAndTheLastByteCount) {
    const std::string all = AllBytes();
    // Both codes have three bytes and end in 'z', so both shift by 122 - 3 + 90 = 209.
    EXPECT_EQ(KeyedCipher(all, "xyz", CipherDirection::kEncrypt),
              KeyedCipher(all, "abz", CipherDirection::kEncrypt));
    EXPECT_EQ(KeyedCipher(all, "", CipherDirection::kEncrypt), all) << "empty code";
}

TEST(Xor, IsItsOwnInverseOverEveryByteAndMakesNoKeptByte) {
    const std::string all = AllBytes();
    const std::string once = XorText(all);
    EXPECT_EQ(XorText(once), all);
    int kept_as_they_are = 0;
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        const auto masked = static_cast<unsigned char>(c ^ kXorMask);
        EXPECT_EQ(Kept(static_cast<unsigned char>(once[c])), Kept(byte)) << c;
        // The mask pairs 00 with 86, 0A with 8C, 0D with 8B and 20 with A6. Both members of such a
        // pair stay as they are, which keeps XorText its own inverse.
        if (Kept(byte) || Kept(masked)) {
            EXPECT_EQ(once[c], static_cast<char>(c)) << c;
            ++kept_as_they_are;
        } else {
            EXPECT_EQ(once[c], static_cast<char>(masked)) << c << ": as the mask always gave";
        }
    }
    EXPECT_EQ(kept_as_they_are, 8) << "the four kept bytes and the four that would become one";
}

}  // namespace

namespace {

TEST(EditorText, LinesEndWithCrLfAndTheTextAtItsFirstZeroByte) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    using namespace std::string_view_literals;
    using namespace std::string_literals;
    // CR followed by LF is one break, but LF followed by CR is two. The sv suffix carries the
    // length, so the bytes after a zero reach the function; a conversion from a plain literal
    // would stop there.
    const Case cases[] = {
        {"", ""},         {"a\r\nb", "a\r\nb"},   {"a\nb\rc", "a\r\nb\r\nc"}, {"\n\r", "\r\n\r\n"},
        {"a\r", "a\r\n"}, {"\r\n\n", "\r\n\r\n"}, {"kept\0lost\n"sv, "kept"}, {"\0"sv, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transform::AsEditorText(c.bytes), c.text) << c.bytes;
    }
    // Without the cut at zero, the breaks alone: zero bytes stay, and a clean text is not copied.
    EXPECT_EQ(transform::WithCrLfBreaks("a\0b\nc"s), "a\0b\r\nc"s);
    // Long enough to live on the heap, where a move passes the same storage on; a short string may
    // be held inside the object, and its address would change. The pointer is taken before the
    // move for the comparison.
    std::string clean(1 << 16, 'x');
    clean += "\r\n";
    const char* const storage = clean.data();
    EXPECT_EQ(transform::WithCrLfBreaks(std::move(clean)).data(), storage);
}

}  // namespace
