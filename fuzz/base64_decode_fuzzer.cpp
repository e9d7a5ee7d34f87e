// Base64Decode never fails, and reading in two pieces gives what reading whole gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transform/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view signs(reinterpret_cast<const char*>(data), size);
    const std::string whole = transform::Base64Decode(signs);
    // Four signs carry at most three bytes, and an incomplete last group must add none: 9 signs
    // allow 6 bytes.
    if (whole.size() > size / 4 * 3) {
        std::abort();
    }
    transform::Base64Decoder decoder;
    std::string pieces;
    // The remainder runs from 0 to size, so either piece may be empty: 10 signs and a first byte
    // of 25 cut at 3.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    decoder.Feed(signs.substr(0, cut), pieces);
    decoder.Feed(signs.substr(cut), pieces);
    decoder.Finish(pieces);
    if (pieces != whole) {
        std::abort();
    }
    return 0;
}
