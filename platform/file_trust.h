#pragma once

#include <string>

// Whether what lies at a path can have come only from the user: code the program loads and the
// directory it treats as its own must be nobody else's to change.
namespace platform {

enum class Trust {
    Trusted,
    Missing,
    OtherOwner,      // owned by someone who is neither the user nor root
    OthersMayWrite,  // its group or everyone may change it
};

// The file or directory a name leads to: owned by the user or by root, and writable by no one
// else.
Trust TrustOf(const std::string& path);

// Whether `path` is a directory of the user's own: owned by them (not merely by root) and
// writable by no one else.
bool IsOwnDirectory(const std::string& path);

}  // namespace platform
