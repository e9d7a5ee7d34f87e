#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// Text typed with the wrong keyboard layout, between the US and the Russian one: "ghbdtn" was
// meant as "привет", "руддщ" as "hello".
enum class LayoutDirection {
    kNone,             // no letters to go by
    kLatinToCyrillic,  // typed on the US layout, meant on the Russian one
    kCyrillicToLatin,  // the other way
};

// The direction the letters of `text` (Windows-1251) call for: the kind of letter that most of
// them are is the wrong one. Looks at the first kDetectionSample bytes.
LayoutDirection DetectLayoutDirection(std::string_view text);

// Every character becomes the one the same key, with or without Shift, gives in the other layout:
// exactly what was typed. On the US layout the Russian comma is "?", the full stop "/", and "[ ] ;
// ' , . `" are the letters х ъ ж э б ю ё, wherever they stand: "Ghbdtn? vbh!" is "Привет, мир!".
std::string FixLayout(std::string_view text, LayoutDirection direction);
std::unique_ptr<ChunkTransform> LayoutFixTransform(LayoutDirection direction);

}  // namespace transform
