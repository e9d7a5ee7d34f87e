#include "transform/code_pages.h"

namespace transform {

ByteMap TranslationMap(const LetterTable& source, const LetterTable& target) {
    ByteMap map = IdentityMap();
    // Downwards, so that when a byte stood in the source twice the lowest entry would win, as a
    // search from entry 0 finds it.
    for (int i = static_cast<int>(source.size()) - 1; i >= 0; --i) {
        map[source[i]] = target[i];
    }
    return map;
}

std::string TranslateByTable(std::string_view text, const LetterTable& source,
                             const LetterTable& target) {
    return MapBytes(text, TranslationMap(source, target));
}

}  // namespace transform
