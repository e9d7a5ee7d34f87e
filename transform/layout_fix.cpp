#include "transform/layout_fix.h"

#include <algorithm>
#include <array>

#include "transform/byte_map.h"
#include "transform/cp1251.h"
#include "transform/cyrillic_repair.h"

namespace transform {
namespace {

// The keys of the two layouts, pairwise: the US character and the Russian letter (Windows-1251)
// of the same key, small and capital.
constexpr std::string_view kUsKeys =
    "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
constexpr std::string_view kRussianKeys =
    "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA\xF4\xFB\xE2\xE0\xEF\xF0\xEE\xEB\xE4\xE6\xFD"
    "\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE\xB8"
    "\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xDA\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xDD"
    "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE\xA8";
static_assert(kUsKeys.size() == kRussianKeys.size());

bool IsLatinLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsCyrillicLetter(unsigned char c) {
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

struct Keys {
    ByteMap to_russian = IdentityMap();
    ByteMap to_us = IdentityMap();
    // US signs whose key is a Russian letter.
    std::array<bool, 256> letter_sign{};
};

const Keys& KeyTables() {
    static const Keys keys = [] {
        Keys k;
        for (std::size_t i = 0; i < kUsKeys.size(); ++i) {
            const auto us = static_cast<unsigned char>(kUsKeys[i]);
            const auto ru = static_cast<unsigned char>(kRussianKeys[i]);
            k.to_russian[us] = ru;
            k.to_us[ru] = us;
            k.letter_sign[us] = !IsLatinLetter(us);
        }
        return k;
    }();
    return keys;
}

// Latin to Cyrillic decides each run of signs on letter keys by what follows it: a Latin letter
// means the run is inside a word and its signs are letters. A run at the end of a piece waits for
// the next piece; a run longer than any word is signs.
class LayoutTransform : public ChunkTransform {
public:
    explicit LayoutTransform(LayoutDirection direction) : direction_(direction) {}

    void Feed(std::string_view input, std::string& output) override {
        const Keys& keys = KeyTables();
        if (direction_ != LayoutDirection::kLatinToCyrillic) {
            const ByteMap& map =
                direction_ == LayoutDirection::kCyrillicToLatin ? keys.to_us : IdentityMap();
            ApplyByteMap(map, input.data(), input.size(), Extend(output, input.size()));
            return;
        }
        while (!held_.empty() && !input.empty()) {
            const auto c = static_cast<unsigned char>(input.front());
            if (!keys.letter_sign[c] || held_.size() == kLongestWord) {
                Release(IsLatinLetter(c) && held_.size() < kLongestWord, output);
                break;
            }
            held_.push_back(static_cast<char>(c));
            input.remove_prefix(1);
        }
        const std::size_t size = input.size();
        char* out = Extend(output, size);
        ApplyByteMap(keys.to_russian, input.data(), size, out);
        std::size_t i = 0;
        while (i < size) {
            if (!keys.letter_sign[static_cast<unsigned char>(input[i])]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < size && keys.letter_sign[static_cast<unsigned char>(input[end])]) {
                ++end;
            }
            const std::size_t length = end - i;
            if (end == size && length <= kLongestWord) {
                held_.assign(input.substr(i));
                output.resize(output.size() - length);
                return;
            }
            if (end == size || length > kLongestWord ||
                !IsLatinLetter(static_cast<unsigned char>(input[end]))) {
                std::copy(input.begin() + static_cast<std::ptrdiff_t>(i),
                          input.begin() + static_cast<std::ptrdiff_t>(end), out + i);
            }
            i = end;
        }
    }

    void Finish(std::string& output) override { Release(false, output); }

private:
    static constexpr std::size_t kLongestWord = 64;

    void Release(bool in_word, std::string& output) {
        for (const char c : held_) {
            output.push_back(
                in_word ? static_cast<char>(KeyTables().to_russian[static_cast<unsigned char>(c)])
                        : c);
        }
        held_.clear();
    }

    LayoutDirection direction_;
    std::string held_;
};

}  // namespace

LayoutDirection DetectLayoutDirection(std::string_view text) {
    std::size_t latin = 0;
    std::size_t cyrillic = 0;
    for (const char c : text.substr(0, kDetectionSample)) {
        latin += IsLatinLetter(static_cast<unsigned char>(c));
        cyrillic += IsCyrillicLetter(static_cast<unsigned char>(c));
    }
    if (latin == cyrillic) {
        return LayoutDirection::kNone;
    }
    return latin > cyrillic ? LayoutDirection::kLatinToCyrillic : LayoutDirection::kCyrillicToLatin;
}

std::string FixLayout(std::string_view text, LayoutDirection direction) {
    LayoutTransform transform(direction);
    return RunWhole(transform, text);
}

std::unique_ptr<ChunkTransform> LayoutFixTransform(LayoutDirection direction) {
    return std::make_unique<LayoutTransform>(direction);
}

}  // namespace transform
