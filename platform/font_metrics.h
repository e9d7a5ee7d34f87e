#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// What the screen reports for a font, as far as the colouring engine's font table needs it: the
// character set and the pitch-and-family byte (family in the high four bits).
struct TextMetrics {
    std::uint8_t CharSet = 0;
    std::uint8_t PitchAndFamily = 0;
};

// Reads a font's metrics from the screen. Tests give their own answers through this interface.
class FontMetricsSource {
public:
    virtual ~FontMetricsSource() = default;
    virtual TextMetrics Read(std::string_view face_name) const = 0;
};

// The screen of this platform.
const FontMetricsSource& ScreenFontMetrics();

}  // namespace platform
