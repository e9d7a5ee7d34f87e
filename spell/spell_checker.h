#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace spell {

// One dictionary as it lies on disk: its affix file and its word list.
struct DictionaryFiles {
    std::string aff;
    std::string dic;
};

// The Russian and English dictionaries found in `dirs` (each with a trailing separator), in that
// order; a language whose files are missing is left out.
std::vector<DictionaryFiles> FindDictionaries(const std::vector<std::string>& dirs);

// Where the system keeps its dictionaries.
std::vector<std::string> SystemDictionaryDirs();

// Words of the editor's code page, Windows-1251, judged by the dictionaries given. Each word is
// taken to the dictionary's own encoding, which its affix file names; a dictionary in an encoding
// that cannot be served is left out. A word is right when any dictionary accepts it.
class SpellChecker {
public:
    explicit SpellChecker(const std::vector<DictionaryFiles>& files);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Whether any dictionary could be used.
    bool Usable() const { return !dictionaries_.empty(); }

    bool Check(std::string_view word);
    // Up to `limit` corrections, in the order the dictionaries rank them, each representable in
    // Windows-1251.
    std::vector<std::string> Suggest(std::string_view word, std::size_t limit = 7);
    // Takes `word` as right from now on, for this run.
    void Add(std::string_view word);

private:
    struct Dictionary;
    bool CheckUncached(std::string_view word);

    std::vector<std::unique_ptr<Dictionary>> dictionaries_;
    // Results by word: a page repeats its words, and a keystroke changes one.
    std::unordered_map<std::string, bool> known_;
};

}  // namespace spell
