// CountedDecode, uuencode and xxencode: decodes or throws DecodeError, within the input, and
// reading in two pieces gives what reading whole gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "transform/alphabet.h"
#include "transform/counted_codec.h"
#include "transform/decode_error.h"

namespace {

// Decodes in two pieces; a cut at the end leaves the second empty, which serves as the whole
// reading. A DecodeError gives nullopt and drops the bytes decoded before it.
std::optional<std::string> Decode(std::string_view signs, std::size_t cut, bool uu) {
    const auto& alphabet = uu ? transform::UuencodeAlphabet() : transform::XxencodeAlphabet();
    transform::CountedDecoder decoder(alphabet, uu);
    std::string bytes;
    try {
        decoder.Feed(signs.substr(0, cut), bytes);
        decoder.Feed(signs.substr(cut), bytes);
        decoder.Finish(bytes);
    } catch (const transform::DecodeError& error) {
        // A position equal to the size is allowed: it points just past the last sign.
        if (error.position() > signs.size()) {
            std::abort();
        }
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view signs(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    for (const bool uu : {true, false}) {
        const auto whole = Decode(signs, signs.size(), uu);
        // Comparing the optionals demands that both readings fail or both give the same bytes;
        // where they failed is not compared.
        if (Decode(signs, cut, uu) != whole) {
            std::abort();
        }
        // Checked only on success: decoding must not give more bytes than there were signs.
        if (whole && whole->size() > size) {
            std::abort();
        }
    }
    return 0;
}
