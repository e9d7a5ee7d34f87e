#include "html/font_metrics.h"

#include <algorithm>
#include <array>

namespace fonts {
namespace {

// The character set is that of the program's code page, Windows-1251: the Cyrillic one.
constexpr std::uint8_t kCyrillicCharset = 204;

constexpr std::uint8_t kFamilyDontCare = 0x00;
constexpr std::uint8_t kFamilyRoman = 0x10;
constexpr std::uint8_t kFamilySwiss = 0x20;
constexpr std::uint8_t kFamilyModern = 0x30;

struct KnownFace {
    std::string_view name;
    std::uint8_t family;
};

// The faces the editor offers by name; any other face is of no known family.
constexpr std::array<KnownFace, 10> kKnownFaces{{
    {"Courier New", kFamilyModern},
    {"Courier", kFamilyModern},
    {"Lucida Console", kFamilyModern},
    {"Consolas", kFamilyModern},
    {"Monospace", kFamilyModern},
    {"Times New Roman", kFamilyRoman},
    {"Georgia", kFamilyRoman},
    {"Arial", kFamilySwiss},
    {"Tahoma", kFamilySwiss},
    {"Verdana", kFamilySwiss},
}};

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameFace(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

class FixedFontMetrics final : public FontMetricsSource {
public:
    TextMetrics Read(std::string_view face_name) const override {
        std::uint8_t family = kFamilyDontCare;
        for (const KnownFace& face : kKnownFaces) {
            if (SameFace(face.name, face_name)) {
                family = face.family;
            }
        }
        return TextMetrics{kCyrillicCharset, family};
    }
};

}  // namespace

const FontMetricsSource& KnownFontMetrics() {
    static const FixedFontMetrics metrics;
    return metrics;
}

}  // namespace fonts
