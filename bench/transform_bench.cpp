// Throughput of each family of transformations on a Windows-1251 text of 16 MiB, in memory.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "transform/base64.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/code_pages.h"
#include "transform/counted_codec.h"
#include "transform/dos866.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"
#include "transform/letter_case.h"
#include "transform/plain_loops.h"

namespace {

using namespace transform;

// Russian prose-like bytes: mostly Cyrillic letters, blanks every few letters, CR LF lines.
const std::string& Text() {
    // The text is built once, on the first call, and callers ask for it before their timed loop
    // starts. The fixed seed gives the same bytes on each run, so figures from different runs
    // compare.
    static const std::string text = [] {
        std::mt19937 generator(1);
        // In Windows-1251 these 64 codes are the letters from А to я; Ё and ё lie outside the
        // range.
        std::uniform_int_distribution<int> letter(0xC0, 0xFF);
        std::uniform_int_distribution<int> word(2, 9);
        std::string t;
        t.reserve(16 << 20);
        std::size_t line = 0;
        while (t.size() < (16u << 20)) {
            for (int i = word(generator); i > 0; --i) {
                t += static_cast<char>(letter(generator));
            }
            if (++line % 10 == 0) {
                t += "\r\n";
            } else {
                t += ' ';
            }
        }
        // The last word may run past 16 MiB, so the tail is cut off. The exact size matters:
        // RunPlain relies on the text being a whole number of 1 MiB chunks.
        t.resize(16 << 20);
        return t;
    }();
    return text;
}

// Times an operation that takes the whole input and returns a new string, so allocating the result
// is part of the figure. Throughput counts input bytes: a decoder is rated by the signs it reads,
// not by the bytes it gives back.
template <typename Operation>
void Run(benchmark::State& state, const std::string& input, Operation operation) {
    for (auto _ : state) {
        std::string result = operation(input);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_WinToKoi(benchmark::State& state) {
    Run(state, Text(),
        [](const std::string& t) { return TranslateByTable(t, WinTable, KoiTable); });
}
void BM_WinToDos(benchmark::State& state) {
    Run(state, Text(), WinToDos);
}
void BM_LowerCase(benchmark::State& state) {
    Run(state, Text(), ToLowerCase);
}
void BM_DeleteBlanks(benchmark::State& state) {
    Run(state, Text(), DeleteBlanks);
}
void BM_KeyedCipher(benchmark::State& state) {
    Run(state, Text(),
        [](const std::string& t) { return KeyedCipher(t, "code", CipherDirection::kEncrypt); });
}
void BM_Xor(benchmark::State& state) {
    Run(state, Text(), XorText);
}
void BM_Base64Encode(benchmark::State& state) {
    Run(state, Text(), Base64Encode);
}
void BM_Base64Decode(benchmark::State& state) {
    // Encoded on the first call, before Run starts timing, so only the decoding is measured.
    static const std::string signs = Base64Encode(Text());
    Run(state, signs, Base64Decode);
}
void BM_MimeDecode(benchmark::State& state) {
    // The same signs as in BM_Base64Decode, so the figures of the two decoders compare directly.
    static const std::string signs = Base64Encode(Text());
    Run(state, signs, [](const std::string& s) { return GroupDecode(s, Base64Alphabet(), '='); });
}
void BM_UuEncode(benchmark::State& state) {
    Run(state, Text(), [](const std::string& t) { return CountedEncode(t, UuencodeAlphabet()); });
}
void BM_UuDecode(benchmark::State& state) {
    static const std::string signs = CountedEncode(Text(), UuencodeAlphabet());
    Run(state, signs,
        [](const std::string& s) { return CountedDecode(s, UuencodeAlphabet(), true); });
}
void BM_HexDump(benchmark::State& state) {
    Run(state, Text(), HexDump);
}

// As orvanel-fx runs them: 1 MiB chunks into one output buffer that is used again.
void RunStream(benchmark::State& state, ChunkTransform& transform) {
    // One transform object serves all iterations and is only ever fed, never told that the text
    // ends, so whatever it keeps between chunks also passes from the end of the text to its start.
    // A chunk of 1048576 bytes is 3 * 349525 + 1, so base64 groups of three straddle the chunk
    // borders.
    const std::string& text = Text();
    constexpr std::size_t kChunk = 1 << 20;
    std::string output;
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += kChunk) {
            // Clearing drops the bytes but leaves the capacity, so later chunks need not allocate
            // again.
            output.clear();
            transform.Feed(std::string_view(text).substr(at, kChunk), output);
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StreamWinToKoi(benchmark::State& state) {
    // The map is made before the timed loop, so its cost stays out of the figure.
    ByteMapTransform transform(TranslationMap(WinTable, KoiTable));
    RunStream(state, transform);
}
void BM_StreamBase64Encode(benchmark::State& state) {
    GroupEncoder encoder(Base64Alphabet(), '=');
    RunStream(state, encoder);
}
void BM_StreamUuEncode(benchmark::State& state) {
    CountedEncoder encoder(UuencodeAlphabet());
    RunStream(state, encoder);
}
void BM_StreamHexDump(benchmark::State& state) {
    HexDumper dumper;
    RunStream(state, dumper);
}

// The plain loops alone, as processors without AVX-512 VBMI run them, on 1 MiB chunks.
template <typename Loop>
void RunPlain(benchmark::State& state, std::size_t out_per_byte, Loop loop) {
    // The loop writes through a bare pointer with no bound, so out_per_byte must cover its largest
    // output. Base64 turns 3 bytes into 4 signs, for which 2 per byte is ample: 349525 groups give
    // 1398100 signs in a buffer of 2097152.
    const std::string& text = Text();
    constexpr std::size_t kChunk = 1 << 20;
    std::string output(kChunk * out_per_byte, '\0');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += kChunk) {
            // Passes kChunk, not the bytes that remain, which holds only while the text's size is
            // a multiple of it: 16 MiB is 16 chunks. Another size would make the last call read
            // past the end.
            loop(bytes + at, kChunk, output.data());
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_PlainWinToKoi(benchmark::State& state) {
    const ByteMap map = TranslationMap(WinTable, KoiTable);
    RunPlain(state, 1, [&](const unsigned char* in, std::size_t size, char* out) {
        ApplyByteMapPlain(map, in, size, reinterpret_cast<unsigned char*>(out));
    });
}
void BM_PlainBase64Encode(benchmark::State& state) {
    RunPlain(state, 2, [](const unsigned char* in, std::size_t size, char* out) {
        // Only whole groups are encoded: the one byte left over in each chunk is skipped, though
        // it counts as processed.
        EncodeGroupsPlain(Base64Alphabet(), in, size / 3, out);
    });
}
void BM_PlainHexDump(benchmark::State& state) {
    RunPlain(state, 2, [](const unsigned char* in, std::size_t size, char* out) {
        HexDumpPlain(in, size, out);
    });
}
void BM_PlainDeleteBlanks(benchmark::State& state) {
    RunPlain(state, 1, [](const unsigned char* in, std::size_t size, char* out) {
        DeleteBlanksPlain(reinterpret_cast<const char*>(in), size, out);
    });
}

}  // namespace

BENCHMARK(BM_WinToKoi);
BENCHMARK(BM_WinToDos);
BENCHMARK(BM_LowerCase);
BENCHMARK(BM_DeleteBlanks);
BENCHMARK(BM_KeyedCipher);
BENCHMARK(BM_Xor);
BENCHMARK(BM_Base64Encode);
BENCHMARK(BM_Base64Decode);
BENCHMARK(BM_MimeDecode);
BENCHMARK(BM_UuEncode);
BENCHMARK(BM_UuDecode);
BENCHMARK(BM_HexDump);
BENCHMARK(BM_StreamWinToKoi);
BENCHMARK(BM_StreamBase64Encode);
BENCHMARK(BM_StreamUuEncode);
BENCHMARK(BM_StreamHexDump);
BENCHMARK(BM_PlainWinToKoi);
BENCHMARK(BM_PlainBase64Encode);
BENCHMARK(BM_PlainHexDump);
BENCHMARK(BM_PlainDeleteBlanks);
