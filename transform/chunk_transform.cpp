/*
 * Runs a transform over a whole text and manages the room that transforms write their output into.
 */
#include "transform/chunk_transform.h"

namespace transform {

std::string RunWhole(ChunkTransform& transform, std::string_view text) {
    std::string output;
    transform.Feed(text, output);
    transform.Finish(output);
    return output;
}

char* Extend(std::string& output, std::size_t extra) {
    const std::size_t old_size = output.size();
    // Growing may move the string's storage, so pointers into it from before this call no longer
    // hold.
    output.resize(old_size + extra);
    return output.data() + old_size;
}

void TrimTo(std::string& output, const char* end) {
    output.resize(static_cast<std::size_t>(end - output.data()));
}

}  // namespace transform
