// A file in any encoding: where the decoder finds no loss, the file's own breaks and the encoder
// give exactly its bytes back, whatever pieces it came in. The first byte picks the encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transform/file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto encodings = transform::AllEncodings();
    const transform::Encoding encoding = encodings[data[0] % encodings.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool mark = transform::StartsWithByteOrderMark(bytes, encoding);
    transform::FileDecoder decoder(encoding, mark);
    std::string text;
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    decoder.Feed(bytes.substr(0, cut), text);
    decoder.Feed(bytes.substr(cut), text);
    decoder.Finish(text);
    if (decoder.loss() != transform::Loss::kNone || decoder.breaks().Mixed()) {
        return 0;
    }
    transform::FileEncoder encoder(
        transform::FileFormat{encoding, mark, decoder.breaks().Most(), decoder.final_break()});
    std::string back;
    encoder.Feed(text, back);
    encoder.Finish(back);
    if (back != bytes || encoder.lost() != 0) {
        std::abort();
    }
    return 0;
}
