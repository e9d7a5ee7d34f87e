#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transform/tool_run.h"
#include "transform/cyrillic_repair.h"
#include "transform/decode_error.h"
#include "transform/layout_fix.h"
#include "transform/utf8.h"

using testing_tools::HaveTool;
using testing_tools::RunTool;
using transform::Reading;

namespace {

// Windows-1251 bytes of a UTF-8 literal, through iconv, as a text from another program would be.
std::string Iconv(const std::string& from, const std::string& to, const std::string& bytes) {
    const auto result = RunTool("iconv -f " + from + " -t " + to, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

std::string Win(const std::string& utf8) {
    return Iconv("UTF-8", "CP1251", utf8);
}

const std::string kLetter =
    "Дорогая Марина Сергеевна!\r\n"
    "Посылаю вам отчет о поездке в Новгород. Мы осмотрели кремль, Софийский собор и "
    "торговую сторону, а вечером долго гуляли вдоль Волхова. Погода стояла теплая, хотя "
    "по утрам над рекой поднимался густой туман.\r\n"
    "Фотографии пришлю отдельным письмом, их слишком много для одного вложения.\r\n"
    "С уважением, Петр.\r\n";

struct Damage {
    const char* name;
    Reading reading;
    // Shell pipeline that turns Windows-1251 text into the damaged bytes.
    const char* pipeline;
    // Whether ё and Ё survive the damage: KOI8-R has them where Windows-1251 has signs.
    bool keeps_yo = true;
};

const std::vector<Damage> kDamages = {
    {"DOS-866", Reading::kDos866, "iconv -f CP1251 -t CP866"},
    {"KOI8-R", Reading::kKoi8r, "iconv -f CP1251 -t KOI8-R"},
    {"ISO-8859-5", Reading::kIso88595, "iconv -f CP1251 -t ISO-8859-5"},
    {"UTF-8", Reading::kUtf8, "iconv -f CP1251 -t UTF-8"},
    {"UTF-8 shown as Windows-1251 and saved as UTF-8", Reading::kUtf8Twice,
     "iconv -f CP1251 -t UTF-8 | iconv -f CP1251 -t UTF-8"},
    {"KOI8-R shown as Windows-1251 and saved as UTF-8", Reading::kKoi8rInUtf8,
     "iconv -f CP1251 -t KOI8-R | iconv -f CP1251 -t UTF-8"},
    {"Windows-1251 shown as KOI8-R", Reading::kWindows1251AsKoi8r, "iconv -f KOI8-R -t CP1251",
     false},
};

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("iconv")) {
            GTEST_SKIP() << "iconv is not installed: the damaged texts are made with it";
        }
    }
};

}  // namespace

// Each kind of damage, made by iconv from a Windows-1251 text, is found and repaired back to
// the original bytes: a letter, twenty letters, one word.
TEST_F(RepairTest, EveryDamageIsFoundAndRepairedToTheOriginalBytes) {
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"letter", Win(kLetter)},
        {"twenty letters", Win("Мы осмотрели кремль и собор")},
        {"one word", Win("здравствуйте")},
        {"mixed Latin and Cyrillic", Win("Файл config.ini лежит в папке C:\\Windows\\System")},
        {"with ё", Win("Ёжик пошёл за ёлкой, а вернулся с мёдом")},
    };
    for (const Damage& damage : kDamages) {
        for (const auto& [text_name, original] : texts) {
            if (!damage.keeps_yo && original.find_first_of("\xA8\xB8") != std::string::npos) {
                continue;
            }
            SCOPED_TRACE(std::string(damage.name) + ", " + text_name);
            const auto made = RunTool(damage.pipeline, original);
            ASSERT_EQ(made.status, 0) << made.err;
            const transform::Detection found = transform::DetectReading(made.out);
            EXPECT_TRUE(found.found);
            EXPECT_EQ(found.reading, damage.reading);
            EXPECT_GT(found.confidence, 0.5);
            EXPECT_EQ(transform::Repair(made.out, found.reading), original);
        }
    }
}

// Lines of one byte each, from 0x80 up, and the same lines through iconv -c: a byte whose character
// the target lacks leaves its line empty.
std::vector<std::pair<std::string, std::string>> UpperHalfThroughIconv(const std::string& from,
                                                                       const std::string& to) {
    std::string lines;
    for (int b = 0x80; b < 0x100; ++b) {
        lines += static_cast<char>(b);
        lines += '\n';
    }
    const auto result = RunTool("iconv -c -f " + from + " -t " + to, lines);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        const std::size_t end = result.out.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "iconv gave fewer lines than bytes";
            break;
        }
        pairs.emplace_back(std::string(1, static_cast<char>(b)),
                           result.out.substr(start, end - start));
        start = end + 1;
    }
    return pairs;
}

// The repair once used the letters-only tables of the conversion commands: KOI8-R "°" came back
// as "њ", ISO-8859-5 "№" as "р". Every byte whose character Windows-1251 also has comes back as it.
TEST_F(RepairTest, ReadingsRestoreEverySignOfTheWholeCodePage) {
    for (const auto& [code_page, reading] :
         {std::pair{"KOI8-R", Reading::kKoi8r}, std::pair{"ISO-8859-5", Reading::kIso88595}}) {
        for (const auto& [damaged, original] : UpperHalfThroughIconv(code_page, "CP1251")) {
            if (!original.empty()) {
                EXPECT_EQ(transform::Repair(damaged, reading), original)
                    << code_page << " byte " << +static_cast<unsigned char>(damaged[0]);
            }
        }
    }
    // Windows-1251 shown as KOI8-R: the original bytes are those iconv started from.
    for (const auto& [original, damaged] : UpperHalfThroughIconv("KOI8-R", "CP1251")) {
        if (!damaged.empty()) {
            EXPECT_EQ(transform::Repair(damaged, Reading::kWindows1251AsKoi8r), original)
                << "Windows-1251 byte " << +static_cast<unsigned char>(original[0]);
        }
    }
}

TEST_F(RepairTest, SignsInDamagedSentencesComeBack) {
    const struct {
        const char* code_page;
        std::string original;
    } cases[] = {
        {"ISO-8859-5", Win("Счёт № 15, см. § 2. Сегодня было холодно.")},
        {"KOI8-R", Win("Вчера было -5° по Цельсию · © Погода\u00A0сегодня, завтра теплее.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        const std::string damaged = Iconv("CP1251", c.code_page, c.original);
        const transform::Detection found = transform::DetectReading(damaged);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(transform::Repair(damaged, found.reading), c.original);
    }
}

// What must never change: good Windows-1251 of any length, text without Cyrillic, binary data.
TEST_F(RepairTest, TextThatNeedsNoRepairIsLeftAlone) {
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"a letter in Windows-1251", Win(kLetter)},
        {"one word in Windows-1251", Win("здравствуйте")},
        {"short words", Win("он и я")},
        {"English", "The quick brown fox jumps over the lazy dog.\r\n"},
        {"empty", ""},
        {"binary", testing_tools::RandomBytes(4096, 7)},
        {"Latin-1 accents", Iconv("UTF-8", "ISO-8859-1", "Café, déjà vu, naïve")},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(transform::DetectReading(text).found);
    }
}

// A UTF-8 text cut inside a character, by the end of the sample or of the text itself (head -c),
// is still UTF-8: the cut character is no evidence against it.
TEST_F(RepairTest, Utf8CutInsideACharacterIsStillUtf8) {
    const std::string letter = Iconv("CP1251", "UTF-8", Win(kLetter));
    std::string long_utf8;
    while (long_utf8.size() < transform::kDetectionSample + 4096) {
        long_utf8 += letter;
    }
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a letter cut by head -c after the first byte of a character",
         [&] {
             std::size_t cut = 500;
             while ((static_cast<unsigned char>(letter[cut - 1]) & 0xC0) != 0xC0) {
                 ++cut;
             }
             return letter.substr(0, cut);
         }()},
        {"one word and the first byte of a letter",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD0"},
        {"the sample ends inside a character",
         [&] {
             std::string text = long_utf8;
             std::size_t cut = transform::kDetectionSample - 1;
             while ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0xC0) {
                 ++cut;
             }
             return text.substr(0, cut) + "\xD0";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const transform::Detection found = transform::DetectReading(c.text);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.reading, Reading::kUtf8);
    }
}

// The fix streams: a text much longer than the sample goes through in pieces of any size.
TEST_F(RepairTest, FixStreamsThroughTheReadingOfItsFirstBytes) {
    const std::string letter = Win(kLetter);
    std::string original;
    while (original.size() < 3 * transform::kDetectionSample) {
        original += letter;
    }
    const std::string koi = RunTool("iconv -f CP1251 -t KOI8-R", original).out;
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{65536}, koi.size()}) {
        SCOPED_TRACE(piece);
        transform::DecidingTransform fix([](std::string_view sample) {
            return transform::RepairTransform(transform::DetectReading(sample).reading);
        });
        std::string out;
        for (std::size_t i = 0; i < koi.size(); i += piece) {
            fix.Feed(std::string_view(koi).substr(i, piece), out);
        }
        fix.Finish(out);
        EXPECT_EQ(out, original);
    }
}

TEST(Utf8Conversion, CharactersWithoutAWindows1251FormAreCounted) {
    // "Ёж ✓ 😀 ok": the check mark and the emoji have no Windows-1251 form.
    const auto converted =
        transform::Utf8ToWin("\xD0\x81\xD0\xB6 \xE2\x9C\x93 \xF0\x9F\x98\x80 ok");
    EXPECT_EQ(converted.text, "\xA8\xE6 ? ? ok");
    EXPECT_EQ(converted.lost, 2u);
    // Every Windows-1251 byte survives the way there and back.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const auto back = transform::Utf8ToWin(transform::WinToUtf8(all));
    EXPECT_EQ(back.text, all);
    EXPECT_EQ(back.lost, 0u);
}

TEST(Utf8Conversion, InvalidInputIsRefusedAtItsFirstBadByte) {
    const struct {
        const char* name;
        std::string input;
        std::size_t offset;
    } cases[] = {
        {"stray continuation byte",
         "ab\x80"
         "cd",
         2},
        {"Windows-1251 letters", "ok \xEF\xF0\xE8\xE2\xE5\xF2", 3},
        {"overlong slash", "x\xC0\xAF", 1},
        {"surrogate", "xy\xED\xA0\x80", 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut by the end", "abc\xD0", 3},
        {"lead byte without its continuation",
         "\xD0"
         "a",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            transform::Utf8ToWin(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const transform::DecodeError& error) {
            EXPECT_EQ(error.position(), c.offset);
        }
        // The same offset when the bytes come one at a time.
        transform::Utf8ToWinTransform stream;
        std::string out;
        try {
            for (const char byte : c.input) {
                stream.Feed(std::string_view(&byte, 1), out);
            }
            stream.Finish(out);
            ADD_FAILURE() << "accepted in pieces";
        } catch (const transform::DecodeError& error) {
            EXPECT_EQ(error.position(), c.offset);
        }
    }
}

TEST_F(RepairTest, Utf8ConversionMatchesIconv) {
    const std::string win = Win(kLetter) + "\x85\xAB\xBB\x96\x97\xB9";
    EXPECT_EQ(transform::WinToUtf8(win), Iconv("CP1251", "UTF-8", win));
    EXPECT_EQ(transform::Utf8ToWin(Iconv("CP1251", "UTF-8", win)).text, win);
}

// The fix once guessed at signs ("Ghbdtn? vbh!" gave "Привет? мир!", "этих" gave "эти[" at a
// word's end): every row is what typing the meant text on the other layout really produces.
TEST(LayoutFix, WrongLayoutTextIsRetypedKeyForKey) {
    using transform::LayoutDirection;
    const struct {
        const char* typed;  // UTF-8 for reading; compared as Windows-1251
        const char* meant;
        LayoutDirection direction;
    } cases[] = {
        {"ghbdtn", "привет", LayoutDirection::kLatinToCyrillic},
        {"Ghbdtn? vbh!", "Привет, мир!", LayoutDirection::kLatinToCyrillic},
        {"GHBDTN", "ПРИВЕТ", LayoutDirection::kLatinToCyrillic},
        {"Dc` [jhjij/", "Всё хорошо.", LayoutDirection::kLatinToCyrillic},
        {"'nb[ ckjd", "этих слов", LayoutDirection::kLatinToCyrillic},
        {"Cgfcb,j///", "Спасибо...", LayoutDirection::kLatinToCyrillic},
        {"Rfr ltkf& Gjxnb dc`^ #5$ @nfr'", "Как дела? Почти всё: №5; \"такэ",
         LayoutDirection::kLatinToCyrillic},
        {"~{ELJ:YBR| B`", "ЁХУДОЖНИК/ Иё", LayoutDirection::kLatinToCyrillic},
        {"руддщ цщкдв, Руддщ", "hello world? Hello", LayoutDirection::kCyrillicToLatin},
        {"шаю ыфн №1 \"ьу\"Б фтв ещ рш;", "if. say #1 @me@< and to hi$",
         LayoutDirection::kCyrillicToLatin},
        {"ЁЁ, хъжэбю. ё", "~~? [];',./ `", LayoutDirection::kCyrillicToLatin},
        {"123, 456!", "123, 456!", LayoutDirection::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = transform::Utf8ToWin(c.typed).text;
        const std::string meant = transform::Utf8ToWin(c.meant).text;
        EXPECT_EQ(transform::DetectLayoutDirection(typed), c.direction);
        EXPECT_EQ(transform::FixLayout(typed, c.direction), meant);
        // Byte by byte through the stream, the same.
        auto stream = transform::LayoutFixTransform(c.direction);
        std::string out;
        for (const char byte : typed) {
            stream->Feed(std::string_view(&byte, 1), out);
        }
        stream->Finish(out);
        EXPECT_EQ(out, meant);
    }
}
