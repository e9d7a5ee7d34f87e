#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// Why a file could not be read or written, in the terms a person acts on.
enum class FileFault {
    kOther,       // see the system's message, if any
    kNoSpace,     // the disk or the user's quota is full
    kNoAccess,    // permissions or a read-only file system
    kReadOnly,    // the file itself is marked read-only
    kMissing,     // no such file or folder
    kNotRegular,  // a directory, a pipe, a device
    kTooLarge,    // beyond what the program or the system takes
    kChanged,     // another program changed the file while it was read
};

// A failed file operation. The message names the file and the reason; `fault` and the system's own
// message (strerror of the error, empty when there was none) are kept for the person.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, FileFault fault, std::string system_message = {})
        : std::runtime_error(message), fault_(fault), system_message_(std::move(system_message)) {}

    FileFault fault() const { return fault_; }
    const std::string& system_message() const { return system_message_; }

private:
    FileFault fault_;
    std::string system_message_;
};

// The fault an errno value stands for.
FileFault FaultOfError(int error);

}  // namespace platform
