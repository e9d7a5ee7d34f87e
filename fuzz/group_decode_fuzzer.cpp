// GroupDecode either decodes or throws DecodeError, and what it decodes encodes back to the input
// whenever the input came from the encoder's alphabet without stray fill signs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transform/alphabet.h"
#include "transform/decode_error.h"
#include "transform/group_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view signs(reinterpret_cast<const char*>(data), size);
    const auto& alphabet = transform::Base64Alphabet();
    try {
        const std::string bytes = transform::GroupDecode(signs, alphabet, '=');
        if (bytes.size() > size / 4 * 3) {
            std::abort();
        }
        const bool plain = signs.find('=') == std::string_view::npos;
        if (plain && transform::GroupEncode(bytes, alphabet, '=') != signs) {
            std::abort();
        }
    } catch (const transform::DecodeError& error) {
        if (error.position() > size) {
            std::abort();
        }
    }
    return 0;
}
