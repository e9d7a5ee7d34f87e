/*
 * Builds the decoders' exception, whose what() text joins position and reason.
 */
#include "transform/decode_error.h"

#include <utility>

namespace transform {

// The base is initialised first, so `reason` is still whole there and is moved from only
// afterwards.
DecodeError::DecodeError(std::size_t position, std::string reason)
    : std::runtime_error("at byte " + std::to_string(position) + ": " + reason),
      position_(position),
      reason_(std::move(reason)) {}

}  // namespace transform
