#include "transform/blanks.h"

namespace transform {

void BlankRemover::Feed(std::string_view input, std::string& output) {
    char* out = Extend(output, input.size());
    // Every byte is stored and the write position moves on only past a kept one: no branch to
    // mispredict on text where blanks come every few letters.
    for (const char c : input) {
        *out = c;
        out += c != ' ';
    }
    TrimTo(output, out);
}

std::string DeleteBlanks(std::string_view text) {
    BlankRemover remover;
    return RunWhole(remover, text);
}

}  // namespace transform
