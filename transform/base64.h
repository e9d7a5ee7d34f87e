#pragma once

#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// Standard Base64 with "=" as fill, in one unbroken run.
std::string Base64Encode(std::string_view bytes);

// Reads Base64 leniently: characters outside the alphabet (line breaks, blanks) are skipped, a
// group with a fill mark ends the decoding, and an incomplete last group is dropped. Never fails.
std::string Base64Decode(std::string_view signs);

class Base64Decoder : public ChunkTransform {
public:
    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string&) override {}

private:
    // Appends the bytes of the collected group; false when it ends the decoding.
    bool DecodeCollected(char*& out);

    unsigned char group_[4] = {};
    int collected_ = 0;
    bool ended_ = false;
};

}  // namespace transform
