#pragma once

#include <cstddef>

#include "transform/alphabet.h"
#include "transform/byte_map.h"

// The plain loops behind the vector paths. Processors without AVX-512 VBMI run only these; the
// tests hold them against the dispatching functions so that both stay right on any machine.
namespace transform {

void ApplyByteMapPlain(const ByteMap& map, const unsigned char* src, std::size_t size,
                       unsigned char* dst);

char* EncodeGroupsPlain(const Alphabet& alphabet, const unsigned char* bytes, std::size_t groups,
                        char* out);

void HexDumpPlain(const unsigned char* in, std::size_t size, char* out);

std::size_t DecodeSignRunPlain(const Alphabet& alphabet, const char* signs, std::size_t size,
                               char* out);

// Returns the end of the kept bytes.
char* DeleteBlanksPlain(const char* in, std::size_t size, char* out);

}  // namespace transform
