#pragma once

#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// Two upper-case hexadecimal digits per byte, high half first, with no separators.
std::string HexDump(std::string_view bytes);

class HexDumper : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string&) override {}
};

}  // namespace transform
