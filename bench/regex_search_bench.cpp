// Regular-expression search over a 64 MiB Windows-1251 document of Russian and English words,
// beside the plain search, read whole (one piece) and in pieces of 8 KiB (as a file just opened
// lies in the text buffer):
//   build/bench/bench/regex_search_bench [--document FILE] [benchmark options]
// With --document the program writes the document to FILE and stops, for the comparison with
// pcre2grep and grep -P in bench/regex_compare.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "search/finder.h"
#include "search_document.h"

namespace {

using transform::ChunkedText;

constexpr std::size_t kLoadedPiece = std::size_t{8} << 10;

const std::string& Document() {
    static const std::string text = SearchDocument(
        {u"привет", u"мир", u"текст", u"Москва", u"и", u"в", u"на", u"editor", u"the", u"Ёлка",
         u"поиск", u"замена", u"Иванов", u"Петров", u"Королёв", u"Сидоров", u"готов", u"Орлова"});
    return text;
}

ChunkedText Pieces(std::size_t piece) {
    const std::string& text = Document();
    return ::Pieces(text, piece == 0 ? text.size() : piece);
}

// Arguments: regular expression (0 or 1), piece size (0 for the whole document). The find text is
// in small letters and match case is off, as a user would type it.
void BM_FindNearTheEnd(benchmark::State& state) {
    const ChunkedText text = Pieces(static_cast<std::size_t>(state.range(1)));
    const search::Finder finder(search::Query{Ansi(u"заключение"), state.range(0) != 0});
    for (auto _ : state) {
        const auto found = finder.Forward(text, 0);
        if (!found || found->Start() != kDocumentSize - 1024) {
            state.SkipWithError("not found where it was put");
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_FindNearTheEnd)
    ->ArgNames({"regex", "piece"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, kLoadedPiece})
    ->Args({1, kLoadedPiece})
    ->Unit(benchmark::kMillisecond);

const std::string& Surnames() {
    static const std::string pattern = Ansi(u"\\b[А-Я][а-я]+ов\\b");
    return pattern;
}

// Every surname, as find and find next walk them.
void BM_EverySurname(benchmark::State& state) {
    const ChunkedText text = Pieces(static_cast<std::size_t>(state.range(0)));
    const search::Finder finder(search::Query{Surnames(), true, true});
    for (auto _ : state) {
        std::size_t count = 0;
        for (std::size_t from = 0;;) {
            const auto found = finder.Forward(text, from);
            if (!found) {
                break;
            }
            ++count;
            from = found->End();
        }
        state.counters["found"] = static_cast<double>(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_EverySurname)
    ->ArgNames({"piece"})
    ->Arg(0)
    ->Arg(kLoadedPiece)
    ->Unit(benchmark::kMillisecond);

// "Заменить все" of every surname with its stem in brackets.
void BM_ReplaceEverySurname(benchmark::State& state) {
    const ChunkedText text = Pieces(static_cast<std::size_t>(state.range(0)));
    const search::Finder finder(search::Query{Ansi(u"\\b([А-Я][а-я]+)ов\\b"), true, true});
    for (auto _ : state) {
        const transform::Replaced replaced = finder.ReplaceAll(text, "[$1]");
        benchmark::DoNotOptimize(replaced.text.data());
        state.counters["replaced"] = static_cast<double>(replaced.count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_ReplaceEverySurname)
    ->ArgNames({"piece"})
    ->Arg(0)
    ->Arg(kLoadedPiece)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--document") == 0) {
        std::FILE* file = std::fopen(argv[2], "wb");
        const std::string& text = Document();
        const bool written =
            file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return file != nullptr && std::fclose(file) == 0 && written ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
