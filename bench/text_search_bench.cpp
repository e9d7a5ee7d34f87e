// Find and replace-all over a 64 MiB document of Russian and English words, read whole (a file
// just opened is one piece) and in pieces of 64 KiB (a document edited all over):
//   build/bench/bench/text_search_bench
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "search_document.h"
#include "transform/text_search.h"

namespace {

using namespace transform;

const std::string& Document() {
    static const std::string text =
        SearchDocument({u"привет", u"мир", u"текст", u"Москва", u"и", u"в", u"на", u"редактор",
                        u"the", u"editor", u"text", u"Ёлка", u"поиск", u"замена", u"of"});
    return text;
}

ChunkedText Pieces(std::size_t piece) {
    const std::string& text = Document();
    return ::Pieces(text, piece);
}

// Arguments: match case (0 or 1), piece size (0 for the whole document).
void BM_FindNearTheEnd(benchmark::State& state) {
    const bool match_case = state.range(0) != 0;
    const ChunkedText text = Pieces(state.range(1) == 0 ? kDocumentSize : state.range(1));
    const std::string needle = match_case ? Marker() : Ansi(u"заключение");
    for (auto _ : state) {
        const std::size_t found = FindForward(text, 0, needle, {match_case, false});
        if (found != kDocumentSize - 1024) {
            state.SkipWithError("not found where it was put");
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_FindNearTheEnd)
    ->ArgNames({"match_case", "piece"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 64 << 10})
    ->Unit(benchmark::kMillisecond);

// Every "текст" (about one word in 15) becomes "документ", case folded.
void BM_ReplaceAll(benchmark::State& state) {
    const ChunkedText text = Pieces(state.range(0) == 0 ? kDocumentSize : state.range(0));
    const std::string needle = Ansi(u"текст");
    const std::string replacement = Ansi(u"документ");
    for (auto _ : state) {
        const Replaced replaced = ReplaceAll(text, needle, replacement, {});
        benchmark::DoNotOptimize(replaced.text.data());
        state.counters["replaced"] = static_cast<double>(replaced.count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_ReplaceAll)->ArgNames({"piece"})->Arg(0)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
