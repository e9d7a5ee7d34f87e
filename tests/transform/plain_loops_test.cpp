/*
 * Feeds the same random bytes to the Plain loops and to their counterparts, and requires equal
 * results at each size. The Plain loops write into buffers that the test sizes beforehand, while
 * the counterparts, DecodeSignRun apart, return a string. Blank deletion comes last, on a copy of
 * the bytes with blanks put in.
 */
#include "transform/plain_loops.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/transform/tool_run.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"

namespace {

using namespace transform;

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(PlainLoops, AgreeWithTheFunctionsTheEditorCalls) {
    const ByteMap& map = XorMap();
    for (std::size_t size : {0, 1, 15, 31, 32, 33, 47, 48, 63, 64, 65, 127, 128, 1000, 4099}) {
        const std::string bytes = testing_tools::RandomBytes(size, static_cast<unsigned>(size));

        std::string mapped(size, '\0');
        ApplyByteMapPlain(map, Bytes(bytes), size, reinterpret_cast<unsigned char*>(mapped.data()));
        EXPECT_EQ(mapped, MapBytes(bytes, map)) << size;

        // Only whole groups of three go in, so no '=' is needed: 4099 bytes give 1366 groups, and
        // the last byte is left out.
        const std::size_t groups = size / 3;
        std::string signs(groups * 4, '\0');
        EncodeGroupsPlain(Base64Alphabet(), Bytes(bytes), groups, signs.data());
        EXPECT_EQ(signs, GroupEncode(bytes.substr(0, groups * 3), Base64Alphabet(), '=')) << size;

        // Decoding runs up to a foreign sign somewhere in the middle.
        std::string encoded = GroupEncode(bytes.substr(0, groups * 3), Base64Alphabet(), '=');
        // Sizes 0 and 1 have no group, so there is no sign to overwrite. With 15 bytes there are
        // 20 signs, and the line feed lands at index 13, inside the fourth group.
        if (!encoded.empty()) {
            encoded[encoded.size() * 2 / 3] = '\n';
        }
        std::string plain(groups * 3, '\0');
        std::string fast(groups * 3, '\0');
        EXPECT_EQ(
            DecodeSignRunPlain(Base64Alphabet(), encoded.data(), encoded.size(), plain.data()),
            DecodeSignRun(Base64Alphabet(), encoded.data(), encoded.size(), fast.data()))
            << size;
        // Both buffers began as zeros, so this also compares what lies beyond the point where
        // decoding stopped.
        EXPECT_EQ(plain, fast) << size;

        std::string digits(size * 2, '\0');
        HexDumpPlain(Bytes(bytes), size, digits.data());
        EXPECT_EQ(digits, HexDump(bytes)) << size;

        // Blanks every few bytes, as in text.
        std::string text = bytes;
        for (std::size_t i = 0; i < size; i += 1 + static_cast<unsigned char>(bytes[i]) % 7) {
            text[i] = ' ';
        }
        std::string kept(size, '\0');
        // The loop returns the end of what it wrote, so the distance from the start is the kept
        // length.
        kept.resize(static_cast<std::size_t>(DeleteBlanksPlain(text.data(), size, kept.data()) -
                                             kept.data()));
        EXPECT_EQ(kept, DeleteBlanks(text)) << size;
    }
}

}  // namespace
