// A plug-in for the host's tests, built in several variants. Every call it gets is appended to
// the file named by PROBE_LOG, since the library itself is unloaded after each use.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "include/orvanel/plugin.h"

#ifndef PROBE_NO_EXPORTS
namespace {

void Log(const char* what, const void* object = nullptr) {
    if (FILE* log = std::fopen(std::getenv("PROBE_LOG"), "a")) {
        std::fprintf(log, "%s %s %p\n", PROBE_ID, what, object);
        std::fclose(log);
    }
}

}  // namespace

const char* PluginName() {
    Log("name");
#ifdef PROBE_LONG_CAPTION
    // A caption of 20,000 characters, as a careless plug-in may give.
    static const std::string caption(20000, 'W');
    return caption.c_str();
#else
    return PROBE_CAPTION;
#endif
}

const char* PluginType() {
    Log("type");
    return PROBE_ANSWER;
}

void PluginExec(void* object) {
    Log("exec", object);
#ifdef PROBE_CRASHES
    // The signal a wild store brings, without the store: the sanitizers stop on one.
    std::raise(SIGSEGV);
#endif
#ifdef PROBE_THROWS
    throw std::runtime_error("the plug-in failed");
#endif
#ifdef PROBE_EDITS
    OrvanelMemoSetSelText(object, "[\xEF\xF0\xE8\xEC\xE5\xF0]");
#endif
}
#endif
