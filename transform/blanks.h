#pragma once

#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// Removes every blank (0x20); tabs, no-break spaces and line breaks stay.
std::string DeleteBlanks(std::string_view text);

class BlankRemover : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string&) override {}
};

}  // namespace transform
