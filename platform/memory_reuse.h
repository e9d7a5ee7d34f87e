#pragma once

// Lets memory the program frees stay with it for its next allocations, up to the limits that
// glibc's own rule reaches as ever larger blocks are freed (blocks under 32 MiB come from the
// heap, up to 64 MiB of free heap is kept). Work that takes and frees the same large buffers round
// after round (the PDF engine's compressor: two of 16 MiB for every page) then no longer has fresh
// zeroed pages faulted in for each round. It stays so for the rest of the program.
namespace platform {

void ReuseFreedMemory();

}  // namespace platform
