#include "transform/hex_dump.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace transform {
namespace {

// The two digits of each byte as they lie in memory, so that each byte costs one load and one
// two-byte store.
std::array<std::uint16_t, 256> MakeDigitPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::uint16_t, 256> pairs{};
    for (int b = 0; b < 256; ++b) {
        const char pair[2] = {kDigits[b >> 4], kDigits[b & 15]};
        std::memcpy(&pairs[b], pair, 2);
    }
    return pairs;
}

const std::array<std::uint16_t, 256>& DigitPairs() {
    static const std::array<std::uint16_t, 256> pairs = MakeDigitPairs();
    return pairs;
}

}  // namespace

void HexDumper::Feed(std::string_view input, std::string& output) {
    const auto& pairs = DigitPairs();
    char* out = Extend(output, input.size() * 2);
    for (const char c : input) {
        std::memcpy(out, &pairs[static_cast<unsigned char>(c)], 2);
        out += 2;
    }
}

std::string HexDump(std::string_view bytes) {
    HexDumper dumper;
    return RunWhole(dumper, bytes);
}

}  // namespace transform
