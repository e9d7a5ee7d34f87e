#pragma once

#include <array>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// A byte-for-byte translation: entry b is what byte b becomes. Every conversion that changes each
// byte by itself (code pages, case, the cipher, XOR) is one of these, so they all share the one
// table loop below.
using ByteMap = std::array<unsigned char, 256>;

// The map that changes nothing.
ByteMap IdentityMap();

// Writes size bytes of `in`, translated, to `out` (which may be `in`).
void ApplyByteMap(const ByteMap& map, const char* in, std::size_t size, char* out);

std::string MapBytes(std::string_view text, const ByteMap& map);

class ByteMapTransform : public ChunkTransform {
public:
    explicit ByteMapTransform(const ByteMap& map) : map_(map) {}

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string&) override {}

private:
    ByteMap map_;
};

}  // namespace transform
