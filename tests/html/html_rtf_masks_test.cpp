/*
 * Checks the bit masks that two block fillers, a plain one and a dispatched one, make from the
 * same bytes. ExpectMasksOf runs both, compares their masks and then holds each bit of the plain
 * ones against Stops, which works from the byte class table alone. The tests supply a sweep of
 * byte values and a random mix of page bytes.
 */
#include "html/html_rtf_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace rtf_masks;

// Bit i of mask k, by the byte classes themselves.
bool Stops(unsigned char byte, std::size_t k) {
    const bool has = (kByteClass[byte] >> k) & 1;
    // This mask is turned round: its bit is set where the byte lacks the class.
    return k == kBlankStops ? !has : has;
}

void ExpectMasksOf(const std::vector<unsigned char>& bytes) {
    // Bytes after the last whole block are left out.
    const std::size_t blocks = bytes.size() / kBlockSize;
    std::vector<BlockMasks> plain(blocks);
    std::vector<BlockMasks> dispatched(blocks);
    FillBlockMasksPlain(bytes.data(), blocks, plain.data());
    FillBlockMasks(bytes.data(), blocks, dispatched.data());
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t k = 0; k < kClassCount; ++k) {
            EXPECT_EQ(plain[b].Bits[k], dispatched[b].Bits[k]) << "block " << b << " mask " << k;
            for (std::size_t i = 0; i < kBlockSize; ++i) {
                const unsigned char byte = bytes[b * kBlockSize + i];
                ASSERT_EQ((plain[b].Bits[k] >> i) & 1, Stops(byte, k) ? 1u : 0u)
                    << "byte " << int{byte} << " at " << i << " mask " << k;
            }
        }
    }
}

TEST(HtmlRtfMasks, HoldEveryByteAtEveryPlaceOfABlock) {
    // Every byte value at every position: byte j of the page is (j * 7 + shift) mod 256.
    for (unsigned shift = 0; shift < kBlockSize; ++shift) {
        // This comes to 16 * kBlockSize bytes, so 16 whole blocks. With blocks of 64, 7 * 64 is
        // 192 mod 256, so one place takes four values 64 apart in successive blocks, and the 64
        // shifts fill the gaps between them.
        std::vector<unsigned char> bytes(256 * kBlockSize / 64 * 4);
        for (std::size_t j = 0; j < bytes.size(); ++j) {
            bytes[j] = static_cast<unsigned char>(j * 7 + shift);
        }
        ExpectMasksOf(bytes);
    }
}

TEST(HtmlRtfMasks, HoldTheBytesOfAPage) {
    const std::string page =
        "<p class=\"text\">\xCF\xF0\xE8\xE2\xE5\xF2 &amp; {\\par}</p>\r\n<!-- x -->\t\x01\x0b";
    std::vector<unsigned char> bytes;
    std::mt19937 generator(3);
    while (bytes.size() < 100 * kBlockSize) {
        bytes.push_back(static_cast<unsigned char>(
            page[std::uniform_int_distribution<std::size_t>(0, page.size() - 1)(generator)]));
    }
    ExpectMasksOf(bytes);
}

}  // namespace
