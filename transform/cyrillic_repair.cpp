#include "transform/cyrillic_repair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "transform/byte_map.h"
#include "transform/code_page_tables.h"
#include "transform/code_pages.h"
#include "transform/cp1251.h"
#include "transform/decode_error.h"
#include "transform/dos866.h"
#include "transform/utf8.h"

namespace transform {
namespace {

constexpr int kSymbols = 36;
constexpr int kLatin = 34;
constexpr int kRare = 35;

// log2 of the probability of each symbol after each, times 8.
constexpr std::int16_t kPairScore[kSymbols][kSymbols] = {
#include "transform/russian_bigrams.inc"
};

// The symbol of each Windows-1251 byte: 0 a blank or sign, 1-32 а-я, 33 ё, 34 a Latin letter,
// 35 a letter or sign of the upper half that Russian text does not use.
const std::array<unsigned char, 256>& SymbolTable() {
    static const auto table = [] {
        std::array<unsigned char, 256> symbols{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp1251::ToUnicode(static_cast<unsigned char>(b));
            int s = 0;
            if (c >= 0x0430 && c <= 0x044F) {
                s = c - 0x0430 + 1;
            } else if (c >= 0x0410 && c <= 0x042F) {
                s = c - 0x0410 + 1;
            } else if (c == 0x0451 || c == 0x0401) {
                s = 33;
            } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
                s = kLatin;
            } else if (c >= 0x0400 && c <= 0x04FF) {
                s = kRare;
            } else if (b >= 0x80 && std::u16string_view(u"«»—–…№„“”\u00A0").find(c) ==
                                        std::u16string_view::npos) {
                // Signs that Russian text hardly uses, but text read in the wrong code page is
                // full of.
                s = kRare;
            }
            symbols[b] = static_cast<unsigned char>(s);
        }
        return symbols;
    }();
    return table;
}

struct Score {
    long total = 0;           // in eighths of a bit
    std::size_t russian = 0;  // Russian letters
    std::size_t high = 0;     // bytes from 0x80 up
};

Score ScoreText(std::string_view text) {
    const auto& symbols = SymbolTable();
    Score score;
    int previous = 0;
    for (const char byte : text) {
        const int s = symbols[static_cast<unsigned char>(byte)];
        if (s == 0 && previous == 0) {
            continue;
        }
        score.total += kPairScore[previous][s];
        score.russian += s >= 1 && s <= 33;
        score.high += static_cast<unsigned char>(byte) >= 0x80;
        previous = s;
    }
    return score;
}

// Bytes that no text holds: more than a few of them and the data is not text at all.
bool LooksBinary(std::string_view sample) {
    std::size_t controls = 0;
    for (const char byte : sample) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == 0) {
            return true;
        }
        controls += b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
    }
    return controls * 100 > sample.size();
}

// The start of a longer text, cut after a byte below 0x80, which ends a character however many
// times the text went through UTF-8: no reading meets half a character.
std::string_view Sample(std::string_view text) {
    if (text.size() <= kDetectionSample) {
        return text;
    }
    std::size_t end = kDetectionSample;
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0x80) {
        --end;
    }
    return text.substr(0, end);
}

constexpr std::array kReadings = {
    Reading::kWindows1251, Reading::kDos866,    Reading::kKoi8r,       Reading::kIso88595,
    Reading::kUtf8,        Reading::kUtf8Twice, Reading::kKoi8rInUtf8, Reading::kWindows1251AsKoi8r,
};

// One transformation after another, in a stream.
class Chain : public ChunkTransform {
public:
    Chain(std::unique_ptr<ChunkTransform> first, std::unique_ptr<ChunkTransform> second)
        : first_(std::move(first)), second_(std::move(second)) {}

    void Feed(std::string_view input, std::string& output) override {
        between_.clear();
        first_->Feed(input, between_);
        second_->Feed(between_, output);
    }
    void Finish(std::string& output) override {
        between_.clear();
        first_->Finish(between_);
        second_->Feed(between_, output);
        second_->Finish(output);
    }

private:
    std::unique_ptr<ChunkTransform> first_;
    std::unique_ptr<ChunkTransform> second_;
    std::string between_;
};

std::unique_ptr<ChunkTransform> Maps(const ByteMap& map) {
    return std::make_unique<ByteMapTransform>(map);
}

// DOS-866 letters to Windows-1251, every other byte as it is. The full conversion turns the
// pseudo-graphics of damaged text into plain signs, which would read as harmless punctuation: the
// detector compares readings by their letters alone.
ByteMap DosLettersMap() {
    ByteMap map = IdentityMap();
    for (const unsigned char letter : WinTable) {
        map[WinToDosMap()[letter]] = letter;
    }
    return map;
}

// Each byte of a code page that stands for a character Windows-1251 also has becomes that
// character's Windows-1251 byte: signs as well as letters, so that "°" or "№" comes back as
// itself. Bytes Windows-1251 has no character for pass unchanged.
ByteMap ReadingMap(const std::array<char16_t, 256>& page) {
    ByteMap map = IdentityMap();
    for (int b = 0x80; b < 0x100; ++b) {
        if (cp1251::Representable(page[b])) {
            map[b] = cp1251::FromUnicode(page[b]);
        }
    }
    return map;
}

// The other way: Windows-1251 bytes that were shown in the code page and saved as Windows-1251.
ByteMap ReverseReadingMap(const std::array<char16_t, 256>& page) {
    ByteMap map = IdentityMap();
    for (int b = 0x80; b < 0x100; ++b) {
        if (cp1251::Representable(page[b])) {
            map[cp1251::FromUnicode(page[b])] = static_cast<unsigned char>(b);
        }
    }
    return map;
}

const ByteMap& Koi8rReading() {
    static const ByteMap map = ReadingMap(Koi8rToUnicodeTable());
    return map;
}

const ByteMap& Iso88595Reading() {
    static const ByteMap map = ReadingMap(Iso88595ToUnicodeTable());
    return map;
}

const ByteMap& Windows1251AsKoi8rReading() {
    static const ByteMap map = ReverseReadingMap(Koi8rToUnicodeTable());
    return map;
}

// A whole sample read one way; false when that reading does not fit the bytes or loses some.
bool ReadSample(std::string_view sample, Reading reading, std::string& out) {
    auto transform = reading == Reading::kDos866 ? Maps(DosLettersMap()) : RepairTransform(reading);
    try {
        out.clear();
        transform->Feed(sample, out);
    } catch (const DecodeError&) {
        return false;
    }
    try {
        transform->Finish(out);
    } catch (const DecodeError&) {
        // Only a character cut by the end is left at the finish: the sample, or the text, was
        // cut there, and the bytes before it decide.
    }
    return out.find('?') == std::string::npos || sample.find('?') != std::string_view::npos;
}

}  // namespace

std::string_view ReadingName(Reading reading) {
    switch (reading) {
        case Reading::kWindows1251:
            return "Windows-1251";
        case Reading::kDos866:
            return "DOS-866";
        case Reading::kKoi8r:
            return "KOI8-R";
        case Reading::kIso88595:
            return "ISO-8859-5";
        case Reading::kUtf8:
            return "UTF-8";
        case Reading::kUtf8Twice:
            return "UTF-8 twice";
        case Reading::kKoi8rInUtf8:
            return "KOI8-R in UTF-8";
        case Reading::kWindows1251AsKoi8r:
            return "Windows-1251 read as KOI8-R";
    }
    return "";
}

std::unique_ptr<ChunkTransform> RepairTransform(Reading reading) {
    switch (reading) {
        case Reading::kWindows1251:
            return Maps(IdentityMap());
        case Reading::kDos866:
            return Maps(DosToWinMap());
        case Reading::kKoi8r:
            return Maps(Koi8rReading());
        case Reading::kIso88595:
            return Maps(Iso88595Reading());
        case Reading::kUtf8:
            return std::make_unique<Utf8ToWinTransform>();
        case Reading::kUtf8Twice:
            return std::make_unique<Chain>(std::make_unique<Utf8ToWinTransform>(),
                                           std::make_unique<Utf8ToWinTransform>());
        case Reading::kKoi8rInUtf8:
            return std::make_unique<Chain>(std::make_unique<Utf8ToWinTransform>(),
                                           Maps(Koi8rReading()));
        case Reading::kWindows1251AsKoi8r:
            return Maps(Windows1251AsKoi8rReading());
    }
    return Maps(IdentityMap());
}

std::string Repair(std::string_view text, Reading reading) {
    return RunWhole(*RepairTransform(reading), text);
}

Detection DetectReading(std::string_view text) {
    const std::string_view sample = Sample(text);
    Detection detection;
    if (LooksBinary(sample)) {
        return detection;
    }
    std::size_t high = 0;
    for (const char byte : sample) {
        high += static_cast<unsigned char>(byte) >= 0x80;
    }
    if (high == 0) {
        // Every reading leaves bytes below 0x80 as they are: there is nothing to repair.
        detection.confidence = 1;
        return detection;
    }
    std::array<double, kReadings.size()> totals{};
    std::array<bool, kReadings.size()> fits{};
    std::string read;
    std::size_t best = 0;
    for (std::size_t i = 0; i < kReadings.size(); ++i) {
        fits[i] = ReadSample(sample, kReadings[i], read);
        if (!fits[i]) {
            continue;
        }
        const Score score = ScoreText(read);
        totals[i] = score.total / 8.0;
        // A reading whose bytes from 0x80 up are not mostly Russian letters is no Russian text.
        fits[i] = score.russian * 2 >= score.high || i == 0;
        if (fits[i] && totals[i] > totals[best]) {
            best = i;
        }
    }
    // The likelihood of each reading against the best, damped because neighbouring pairs are not
    // independent: a few letters decide little, a page decides for certain.
    constexpr double kDamping = 4.0;
    double sum = 0;
    for (std::size_t i = 0; i < kReadings.size(); ++i) {
        if (fits[i]) {
            sum += std::exp2((totals[i] - totals[best]) / kDamping);
        }
    }
    // Better than the bytes as they are by at least a bit for every byte that would change, and
    // by more than a word of two or three letters can tell: a short word is left as it is.
    constexpr double kLeastGain = 14.0;
    const double gain = totals[best] - totals[0];
    const bool clearly = gain >= kLeastGain && gain >= static_cast<double>(high);
    const std::size_t chosen = best != 0 && clearly ? best : 0;
    detection.reading = kReadings[chosen];
    detection.found = chosen != 0;
    detection.confidence = std::exp2((totals[chosen] - totals[best]) / kDamping) / sum;
    return detection;
}

void DecidingTransform::Decide(std::string& output) {
    chosen_ = choose_(sample_);
    chosen_->Feed(sample_, output);
    sample_.clear();
    sample_.shrink_to_fit();
}

void DecidingTransform::Feed(std::string_view input, std::string& output) {
    if (chosen_ == nullptr) {
        // One byte more than the detector reads tells it that the text goes on.
        const std::size_t take = std::min(input.size(), kDetectionSample + 1 - sample_.size());
        sample_.append(input.substr(0, take));
        input.remove_prefix(take);
        if (sample_.size() <= kDetectionSample) {
            return;
        }
        Decide(output);
    }
    chosen_->Feed(input, output);
}

void DecidingTransform::Finish(std::string& output) {
    if (chosen_ == nullptr) {
        Decide(output);
    }
    chosen_->Finish(output);
}

}  // namespace transform
