/*
 * Judges Windows-1251 words with Hunspell engines whose own words may be in another encoding. The
 * constructor loads an engine for each pair of files, such as the pairs FindDictionaries returns,
 * and keeps it only when its encoding is one handled here. Checking, suggesting and adding then
 * walk the kept engines in that order, each time turning the word into the engine's bytes and
 * passing by an engine that cannot spell it. Check looks first in a memory of earlier answers,
 * which Add also writes, so the two must agree on the key: the word exactly as given.
 */
#include "spell/spell_checker.h"

#include <hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "transform/code_pages.h"
#include "transform/cp1251.h"
#include "transform/utf8.h"

namespace spell {
namespace {

// Words remembered before the memory of them starts again.
constexpr std::size_t kKnownLimit = 1 << 18;

// How a dictionary's words are spelt in bytes, as its affix file's SET line names it.
enum class Encoding { Utf8, Windows1251, Koi8r, Latin1 };

// The name is taken by value because it is put in capitals in place, so "microsoft-cp1251" and
// "CP1251" both give Windows1251. An unlisted name gives nothing, and the constructor then drops
// the dictionary.
std::optional<Encoding> EncodingNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name == "UTF-8") {
        return Encoding::Utf8;
    }
    if (name == "MICROSOFT-CP1251" || name == "CP1251" || name == "WINDOWS-1251") {
        return Encoding::Windows1251;
    }
    if (name == "KOI8-R") {
        return Encoding::Koi8r;
    }
    if (name == "ISO8859-1" || name == "ISO-8859-1") {
        return Encoding::Latin1;
    }
    return std::nullopt;
}

// The cast matters where char is signed: 0xE5 would be negative there and pass as less than 0x80.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Cyrillic letters beyond the Russian alphabet have no KOI8-R form.
bool KoiCanHold(std::string_view text) {
    // A byte from 0x80 up passes only if WinTable lists it, since that is the table Encode
    // translates from.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 || std::find(transform::WinTable.begin(), transform::WinTable.end(),
                                        byte) != transform::WinTable.end();
    });
}

// The letter ё written as е, upper and lower case.
std::string WithoutYo(std::string_view word) {
    std::string plain(word);
    for (char& c : plain) {
        if (static_cast<unsigned char>(c) == 0xB8) {
            c = static_cast<char>(0xE5);
        } else if (static_cast<unsigned char>(c) == 0xA8) {
            c = static_cast<char>(0xC5);
        }
    }
    return plain;
}

}  // namespace

// Defined here, so that the header needs only a forward declaration of Hunspell. Encode and Decode
// are opposite ways through the same encoding, and an encoding added to one needs its case in the
// other.
struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> engine;
    Encoding encoding = Encoding::Utf8;

    // The word in the dictionary's bytes, or nothing when it has no form there.
    std::optional<std::string> Encode(std::string_view word) const {
        switch (encoding) {
            case Encoding::Utf8:
                return transform::WinToUtf8(word);
            case Encoding::Windows1251:
                return std::string(word);
            case Encoding::Koi8r:
                if (!KoiCanHold(word)) {
                    return std::nullopt;
                }
                return transform::TranslateByTable(word, transform::WinTable, transform::KoiTable);
            case Encoding::Latin1:
                // Above ASCII the same byte is another letter: 0xE5 is "е" in Windows-1251 but "å"
                // in Latin-1. Such a word is therefore withheld from the dictionary.
                if (!IsAscii(word)) {
                    return std::nullopt;
                }
                return std::string(word);
        }
        return std::nullopt;
    }

    // A word of the dictionary back in Windows-1251, or nothing when it has no form there.
    std::optional<std::string> Decode(const std::string& word) const {
        switch (encoding) {
            case Encoding::Utf8: {
                // Lost characters and a failed conversion end alike, in nothing, so Suggest leaves
                // the correction out instead of offering a damaged word.
                try {
                    const transform::Utf8Conversion back = transform::Utf8ToWin(word);
                    if (back.lost > 0) {
                        return std::nullopt;
                    }
                    return back.text;
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }
            case Encoding::Windows1251:
                return word;
            case Encoding::Koi8r:
                return transform::TranslateByTable(word, transform::KoiTable, transform::WinTable);
            case Encoding::Latin1:
                // A Latin-1 "é" (0xE9) would be read as "й" in the editor, so corrections with
                // such bytes are dropped.
                if (!IsAscii(word)) {
                    return std::nullopt;
                }
                return word;
        }
        return std::nullopt;
    }
};

std::vector<std::string> SystemDictionaryDirs() {
    return {"/usr/share/hunspell/", "/usr/share/myspell/", "/usr/share/myspell/dicts/"};
}

std::vector<DictionaryFiles> FindDictionaries(const std::vector<std::string>& dirs) {
    std::vector<DictionaryFiles> found;
    // The languages are the outer loop, so the result is in language order and the break ends the
    // search for one language only. With Russian in both of two directories and English in the
    // second, the result is the first's ru_RU, then the second's en_US.
    for (const char* language : {"ru_RU", "en_US"}) {
        for (const std::string& dir : dirs) {
            DictionaryFiles files{dir + language + ".aff", dir + language + ".dic"};
            std::error_code error;
            // The overload with an error code gives false for a path that cannot be examined,
            // where the other would throw.
            if (std::filesystem::is_regular_file(files.aff, error) &&
                std::filesystem::is_regular_file(files.dic, error)) {
                found.push_back(std::move(files));
                break;
            }
        }
    }
    return found;
}

SpellChecker::SpellChecker(const std::vector<DictionaryFiles>& files) {
    for (const DictionaryFiles& file : files) {
        auto dictionary = std::make_unique<Dictionary>();
        // The engine has to be built first, because the encoding is asked of it; with an unknown
        // encoding it is destroyed again at the end of this turn.
        dictionary->engine = std::make_unique<Hunspell>(file.aff.c_str(), file.dic.c_str());
        const std::optional<Encoding> encoding =
            EncodingNamed(dictionary->engine->get_dict_encoding());
        if (!encoding) {
            continue;
        }
        dictionary->encoding = *encoding;
        dictionaries_.push_back(std::move(dictionary));
    }
}

// Defaulted here, where Dictionary is complete, as the unique_ptr members need to delete it.
SpellChecker::~SpellChecker() = default;

bool SpellChecker::Check(std::string_view word) {
    const std::string key(word);
    if (const auto known = known_.find(key); known != known_.end()) {
        return known->second;
    }
    // A word spelt with ё is as right as the same word with е: Russian is written both ways,
    // and dictionaries list many words only one way.
    bool right = CheckUncached(word);
    // The second try is made only for a word with "ё" or "Ё", and its answer is kept under the
    // original spelling.
    if (!right && key.find_first_of("\xA8\xB8") != std::string::npos) {
        right = CheckUncached(WithoutYo(word));
    }
    // At 262144 words the whole memory is dropped before the new answer goes in; later checks fill
    // it again from the engines.
    if (known_.size() >= kKnownLimit) {
        known_.clear();
    }
    known_.emplace(key, right);
    return right;
}

bool SpellChecker::CheckUncached(std::string_view word) {
    for (const auto& dictionary : dictionaries_) {
        const std::optional<std::string> encoded = dictionary->Encode(word);
        if (encoded && dictionary->engine->spell(*encoded)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> SpellChecker::Suggest(std::string_view word, std::size_t limit) {
    std::vector<std::string> suggestions;
    for (const auto& dictionary : dictionaries_) {
        const std::optional<std::string> encoded = dictionary->Encode(word);
        if (!encoded) {
            continue;
        }
        for (const std::string& suggestion : dictionary->engine->suggest(*encoded)) {
            std::optional<std::string> decoded = dictionary->Decode(suggestion);
            // The limit is shared by the dictionaries: with 7, five corrections from the first
            // leave room for two from the second. A correction both offer keeps its earlier place.
            if (decoded && suggestions.size() < limit &&
                std::find(suggestions.begin(), suggestions.end(), *decoded) == suggestions.end()) {
                suggestions.push_back(std::move(*decoded));
            }
        }
    }
    return suggestions;
}

void SpellChecker::Add(std::string_view word) {
    for (const auto& dictionary : dictionaries_) {
        if (const std::optional<std::string> encoded = dictionary->Encode(word)) {
            dictionary->engine->add(*encoded);
        }
    }
    // An earlier answer of "wrong" may be remembered for this word; insert_or_assign replaces it,
    // where emplace would leave it standing.
    known_.insert_or_assign(std::string(word), true);
}

}  // namespace spell
