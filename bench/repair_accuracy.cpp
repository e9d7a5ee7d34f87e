// How often the code-page detector names the right damage, over samples of a Russian text that
// the detector's table was not counted from.
//   repair_accuracy TEXT.utf8 [SAMPLES]
// TEXT is UTF-8 Russian text; each sample is a run of it of a given length in letters, damaged
// each way and detected.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "transform/code_pages.h"
#include "transform/cyrillic_repair.h"
#include "transform/dos866.h"
#include "transform/utf8.h"

using namespace transform;

namespace {

// One kind of damage: `make` turns a Windows-1251 sample into damaged bytes, and `reading` is the
// answer the detector should give for them.
struct Damage {
    Reading reading;
    std::function<std::string(const std::string&)> make;
};

std::string Map(const std::string& text, const ByteMap& map) {
    return MapBytes(text, map);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: repair_accuracy TEXT.utf8 [SAMPLES]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string utf8((std::istreambuf_iterator<char>(file)), {});
    // One byte per character from here on, so sample bounds are plain byte offsets and a letter
    // can be told from a single byte.
    const std::string text = Utf8ToWin(utf8).text;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 300;
    // One printed row per entry, in this order. The first leaves the sample untouched and so
    // measures false alarms on sound text; the last swaps the two tables of the KOI8-R entry.
    const std::vector<Damage> damages = {
        {Reading::kWindows1251, [](const std::string& t) { return t; }},
        {Reading::kDos866, [](const std::string& t) { return Map(t, WinToDosMap()); }},
        {Reading::kKoi8r,
         [](const std::string& t) { return Map(t, TranslationMap(WinTable, KoiTable)); }},
        {Reading::kIso88595,
         [](const std::string& t) { return Map(t, TranslationMap(WinTable, IsoTable)); }},
        {Reading::kUtf8, [](const std::string& t) { return WinToUtf8(t); }},
        {Reading::kUtf8Twice, [](const std::string& t) { return WinToUtf8(WinToUtf8(t)); }},
        {Reading::kKoi8rInUtf8,
         [](const std::string& t) {
             return WinToUtf8(Map(t, TranslationMap(WinTable, KoiTable)));
         }},
        {Reading::kWindows1251AsKoi8r,
         [](const std::string& t) { return Map(t, TranslationMap(KoiTable, WinTable)); }},
    };
    // The fixed seed makes runs over the same text and sample count repeatable. The generator is
    // not reseeded between cells, so each cell goes on to further draws.
    std::mt19937 random(1251);
    std::printf("%-28s %8s %8s %8s %8s %8s\n", "damage", "word", "20", "60", "200", "2000");
    for (const Damage& damage : damages) {
        std::printf("%-28s", std::string(ReadingName(damage.reading)).c_str());
        for (const std::size_t letters : {std::size_t{0}, std::size_t{20}, std::size_t{60},
                                          std::size_t{200}, std::size_t{2000}}) {
            int right = 0;
            for (int n = 0; n < samples; ++n) {
                // A run from a random place that holds `letters` Cyrillic letters (one word for 0).
                std::size_t start =
                    std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
                // In Windows-1251 the bytes from 0xC0 up are А to я. Ё and ё lie below, so here
                // they count as non-letters and break a word.
                auto letter = [&](std::size_t i) {
                    return static_cast<unsigned char>(text[i]) >= 0xC0;
                };
                // Landing inside a word skips its remainder, so a sample begins where a run of
                // letters begins.
                while (start < text.size() &&
                       (!letter(start) || (start > 0 && letter(start - 1)))) {
                    ++start;
                }
                std::size_t end = start;
                std::size_t count = 0;
                // Spaces and punctuation are taken along but not counted: 20 letters with 3 spaces
                // among them make a 23-byte sample. The end of the text can cut a sample short.
                while (end < text.size() &&
                       (letters == 0 ? static_cast<unsigned char>(text[end]) >= 0xC0
                                     : count < letters)) {
                    count += static_cast<unsigned char>(text[end]) >= 0xC0;
                    ++end;
                }
                const std::string sample = text.substr(start, end - start);
                const Detection found = DetectReading(damage.make(sample));
                // No finding means the text would be left as it is, which is the right answer for
                // the undamaged row.
                const Reading reading = found.found ? found.reading : Reading::kWindows1251;
                // Another name also counts as right if repairing by it gives back the exact
                // sample.
                const bool ok =
                    reading == damage.reading || Repair(damage.make(sample), reading) == sample;
                right += ok;
                // Misses go to stderr, with the sample as it was before damage, keeping the table
                // on stdout whole.
                if (!ok && std::getenv("SHOW_MISSES") != nullptr) {
                    std::fprintf(
                        stderr, "%s as %s: %s\n", std::string(ReadingName(damage.reading)).c_str(),
                        std::string(ReadingName(reading)).c_str(), WinToUtf8(sample).c_str());
                }
            }
            std::printf(" %7.1f%%", 100.0 * right / samples);
        }
        std::printf("\n");
    }
}
