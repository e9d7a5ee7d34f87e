#pragma once

#include <thread>

namespace platform {

// Reads the system's font configuration on a thread of its own while the program starts, so
// that it is ready when the window's first text needs it: otherwise the first text waits for
// the configuration files to be parsed (about 6 ms here). Qt reads the same configuration; if
// it asks before this is done, the library gives both the one that is finished first.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the configuration is read.
    void Wait();

private:
    std::thread thread_;
};

}  // namespace platform
