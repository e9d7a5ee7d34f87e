// The text buffer on a 64 MiB Windows-1251 document: loading, one keystroke, line lookups, a run
// of typing, the undo of a whole-text command and a whole-text command that changes one letter.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "buffer/text_buffer.h"

namespace {

using buffer::TextBuffer;
using Kind = TextBuffer::EditKind;

constexpr std::size_t kSize = 64u << 20;

// Russian prose-like bytes: Cyrillic words of 2 to 9 letters, CR LF after every tenth word.
const std::string& Document() {
    static const std::string text = [] {
        std::mt19937 generator(1);
        std::uniform_int_distribution<int> letter(0xC0, 0xFF);
        std::uniform_int_distribution<int> word(2, 9);
        std::string t;
        t.reserve(kSize + 16);
        std::size_t words = 0;
        while (t.size() < kSize) {
            for (int i = word(generator); i > 0; --i) {
                t += static_cast<char>(letter(generator));
            }
            t += ++words % 10 == 0 ? "\r\n" : " ";
        }
        t.resize(kSize);
        return t;
    }();
    return text;
}

// Taking the file's bytes over: a line break count over all of them, no copy.
void BM_Load64MiB(benchmark::State& state) {
    TextBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = Document();
        state.ResumeTiming();
        buffer.Load(std::move(bytes));
        benchmark::DoNotOptimize(buffer.LineCount());
    }
}

// One byte replaced in the middle, with the line lookup the caret needs afterwards.
void BM_ReplaceOneByteInTheMiddle(benchmark::State& state) {
    TextBuffer buffer;
    buffer.Load(Document());
    const std::size_t middle = kSize / 2;
    std::size_t count = 0;
    for (auto _ : state) {
        buffer.Replace(middle, 1, ++count % 2 ? "a" : "b");
        benchmark::DoNotOptimize(buffer.LineOfOffset(middle));
        if (count % 4096 == 0) {
            buffer.ClearUndo();
        }
    }
}

// A keystroke typed in the middle, the caret's line looked up.
void BM_TypeOneByteInTheMiddle(benchmark::State& state) {
    TextBuffer buffer;
    buffer.Load(Document());
    std::size_t caret = kSize / 2;
    for (auto _ : state) {
        buffer.Replace(caret++, 0, "x", Kind::Typing);
        benchmark::DoNotOptimize(buffer.LineStart(buffer.LineOfOffset(caret)));
    }
}

// Lookups at random places of a document that edits have cut into many pieces.
template <typename Query>
void RandomLookups(benchmark::State& state, Query query) {
    TextBuffer buffer;
    buffer.Load(Document());
    std::mt19937 generator(2);
    for (int i = 0; i < 10000; ++i) {
        buffer.Replace(generator() % buffer.Length(), 0, "ab\r\n");
    }
    std::uniform_int_distribution<std::size_t> offset(0, buffer.Length());
    std::uniform_int_distribution<std::size_t> line(0, buffer.LineCount() - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(buffer, offset(generator), line(generator)));
    }
}

void BM_LineOfOffsetRandom(benchmark::State& state) {
    RandomLookups(state, [](const TextBuffer& b, std::size_t offset, std::size_t) {
        return b.LineOfOffset(offset);
    });
}

void BM_LineStartRandom(benchmark::State& state) {
    RandomLookups(state, [](const TextBuffer& b, std::size_t, std::size_t line) {
        return b.LineStart(line);
    });
}

// Ten thousand keystrokes (words, blanks, line breaks) in the middle of the document.
void BM_Typing10k(benchmark::State& state) {
    TextBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        buffer.Load(Document());
        state.ResumeTiming();
        std::size_t caret = kSize / 2;
        for (int i = 0; i < 10000; ++i) {
            if (i % 60 == 59) {
                buffer.Replace(caret, 0, "\r\n", Kind::Typing);
                caret += 2;
            } else {
                buffer.Replace(caret++, 0, i % 7 == 6 ? " " : "\xE0", Kind::Typing);
            }
        }
        benchmark::DoNotOptimize(buffer.LineCount());
    }
}

// The undo of a command that replaced all 64 MiB, and its redo.
void BM_UndoWholeTextReplace(benchmark::State& state) {
    static const std::string upper = [] {
        std::string t = Document();
        for (char& c : t) {
            if (static_cast<unsigned char>(c) >= 0xE0) {
                c = static_cast<char>(c - 0x20);
            }
        }
        return t;
    }();
    TextBuffer buffer;
    buffer.Load(Document());
    buffer.Replace(0, buffer.Length(), upper);
    for (auto _ : state) {
        buffer.Undo();
        buffer.Redo();
    }
}

// A whole-text command that changes one letter in the middle of 64 MiB, then its undo: as one
// replacement of every byte, and as the replacement of what differs only.
const std::string& OneLetterChanged() {
    static const std::string text = [] {
        std::string t = Document();
        t[kSize / 2] = '#';
        return t;
    }();
    return text;
}

void BM_WholeTextCommandReplacingEveryByte(benchmark::State& state) {
    TextBuffer buffer;
    buffer.Load(Document());
    for (auto _ : state) {
        buffer.Replace(0, buffer.Length(), OneLetterChanged());
        buffer.Undo();
        buffer.ClearUndo();
    }
}

void BM_WholeTextCommandReplacingWhatDiffers(benchmark::State& state) {
    TextBuffer buffer;
    buffer.Load(Document());
    for (auto _ : state) {
        buffer.ReplaceAll(OneLetterChanged());
        buffer.Undo();
        buffer.ClearUndo();
    }
}

}  // namespace

BENCHMARK(BM_Load64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceOneByteInTheMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneByteInTheMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineOfOffsetRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStartRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typing10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWholeTextReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTextCommandReplacingEveryByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTextCommandReplacingWhatDiffers)->Unit(benchmark::kMillisecond);
