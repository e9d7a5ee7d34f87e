#pragma once

#include <string>

// A shared library loaded by its full path, for the plug-in host.
namespace platform {

class SharedLibrary {
public:
    // Loads the library at `path` exactly: no search path, no other name tried. Throws nothing;
    // a library that cannot be loaded leaves the object unloaded.
    explicit SharedLibrary(const std::string& path);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // Does not unload: a library whose call failed stays loaded, so unloading is always asked
    // for with Unload.
    ~SharedLibrary() = default;

    bool IsLoaded() const { return handle_ != nullptr; }
    // The export of that exact name with C linkage, or null.
    void* Symbol(const char* name) const;
    void Unload();

private:
    void* handle_ = nullptr;
};

}  // namespace platform
