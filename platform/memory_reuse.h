#pragma once

// While one of these lives, memory the program frees stays with it for its next allocations
// instead of going back to the system at once, so that work which takes and frees the same large
// buffers round after round (the PDF engine's compressor, for every page) does not have fresh
// zeroed pages faulted in for each round. When it ends, the free memory goes back to the system
// and the usual thresholds apply again.
namespace platform {

class ReuseFreedMemory {
public:
    ReuseFreedMemory();
    ~ReuseFreedMemory();
    ReuseFreedMemory(const ReuseFreedMemory&) = delete;
    ReuseFreedMemory& operator=(const ReuseFreedMemory&) = delete;
};

}  // namespace platform
