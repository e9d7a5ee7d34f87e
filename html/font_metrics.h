#pragma once

#include <cstdint>
#include <string_view>

namespace fonts {

// What the colouring engine's font table needs to know of a font: the character set and the
// pitch-and-family byte (family in the high four bits).
struct TextMetrics {
    std::uint8_t charset = 0;
    std::uint8_t pitch_and_family = 0;
};

// Answers a font's metrics by its face name. Tests give their own answers through this interface.
class FontMetricsSource {
public:
    virtual ~FontMetricsSource() = default;
    virtual TextMetrics Read(std::string_view face_name) const = 0;
};

// The fixed answers for the faces the editor offers by name: the screen's font metrics carry no
// character set or family here, so they do not depend on the machine.
const FontMetricsSource& KnownFontMetrics();

}  // namespace fonts
