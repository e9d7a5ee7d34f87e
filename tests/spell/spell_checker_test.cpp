/*
 * Runs the spell checker against the dictionaries installed on the machine. Texts are written in
 * UTF-8, turned into Windows-1251 by Win, cut into checkable words and passed one by one to Check,
 * and the refused words are compared with a table. SetUp builds a new checker before each fixture
 * test, so those tests share no checker object. The missing-files test stands outside the fixture
 * and therefore runs even where no dictionaries are installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spell/spell_checker.h"
#include "transform/spell_words.h"
#include "transform/utf8.h"

namespace {

std::string Win(const std::string& utf8) {
    return transform::Utf8ToWin(utf8).text;
}

class SpellCheckerTest : public testing::Test {
protected:
    void SetUp() override {
        files_ = spell::FindDictionaries(spell::SystemDictionaryDirs());
        // With fewer than two dictionaries, half of the table would fail for want of words rather
        // than for a fault. The skip also keeps the test body from running with checker_ still
        // null.
        if (files_.size() < 2) {
            GTEST_SKIP() << "the Russian and English dictionaries are not installed "
                            "(packages hunspell-ru and hunspell-en-us)";
        }
        checker_ = std::make_unique<spell::SpellChecker>(files_);
    }

    // The words of a text that the checker rejects, in UTF-8.
    std::vector<std::string> Rejected(const std::string& utf8) {
        // The conversion comes first because start and length of a WordSpan index the bytes of
        // this converted string, not those of the UTF-8 literal.
        const std::string text = Win(utf8);
        std::vector<std::string> wrong;
        for (const transform::WordSpan& word : transform::CheckableWords(text)) {
            const std::string bytes = text.substr(word.start, word.length);
            if (!checker_->Check(bytes)) {
                wrong.push_back(transform::WinToUtf8(bytes));
            }
        }
        return wrong;
    }

    std::vector<spell::DictionaryFiles> files_;
    std::unique_ptr<spell::SpellChecker> checker_;
};

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> rejected;
};

const Case kCases[] = {
    {"Right Russian", "Сегодня было холодно, но мы гуляли в парке.", {}},
    {"Wrong Russian", "Севодня была халодно.", {"Севодня", "халодно"}},
    {"Both ways of writing ё", "ещё еще Королёв Королев всё", {}},
    {"Capitals", "ВНИМАНИЕ ВНЕМАНИЕ Москва", {"ВНЕМАНИЕ"}},
    {"A proper name in lower case", "москва", {"москва"}},
    {"Hyphenated words", "кое-как из-за что-то по-русски кое-каг", {"кое-каг"}},
    {"English", "The quick brown fox jumps over the lazzy dog", {"lazzy"}},
    {"English and Russian together", "Это hello и превет", {"превет"}},
    {"Mixed scripts and digits are not checked", "Mосква 5кг abc123 фыва1", {}},
    {"Addresses are not checked", "фыва@пролд.рф http://qwzx.example/фыва www.qwzx.ru", {}},
};

TEST_F(SpellCheckerTest, JudgesWordsInRussianAndEnglish) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Rejected(c.text), c.rejected) << c.name;
    }
}

TEST_F(SpellCheckerTest, SuggestsCorrectionsInTheEditorsCodePage) {
    const std::vector<std::string> russian = checker_->Suggest(Win("превет"));
    EXPECT_LE(russian.size(), 7u);
    EXPECT_NE(std::find(russian.begin(), russian.end(), Win("привет")), russian.end());
    const std::vector<std::string> english = checker_->Suggest("helo");
    EXPECT_NE(std::find(english.begin(), english.end(), "hello"), english.end());
}

TEST_F(SpellCheckerTest, AddedWordsAreRight) {
    // The word must be refused before Add, or the last check would prove nothing.
    const std::string word = Win("Орванель");
    EXPECT_FALSE(checker_->Check(word));
    checker_->Add(word);
    EXPECT_TRUE(checker_->Check(word));
}

TEST(SpellDictionaries, MissingFilesGiveNoDictionary) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "orvanel-no-dictionaries";
    std::filesystem::create_directories(dir);
    // An affix file without its word list is no dictionary.
    std::ofstream(dir / "ru_RU.aff") << "SET UTF-8\n";
    // The temporary ofstream above is closed at the end of its statement, so the affix file is
    // complete on disk before the search begins.
    EXPECT_TRUE(spell::FindDictionaries({dir.string() + "/"}).empty());
    std::filesystem::remove_all(dir);
    const spell::SpellChecker none({});
    EXPECT_FALSE(none.Usable());
}

}  // namespace
