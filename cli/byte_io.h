#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/mapped_file.h"

namespace fx {

// A file or standard input that cannot be read, or standard output that cannot be written:
// orvanel-fx exits with status 2.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line that makes no sense; the message points to --help.
class UsageError : public RunError {
public:
    using RunError::RunError;
};

// The input of a command: a file, or standard input for "-".
class Input {
public:
    explicit Input(const std::string& path);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Reads up to `size` bytes; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size);

    std::string ReadAll();

    // The whole input in memory, followed by platform::MappedFile::kZeroTail zero bytes, when it
    // is a regular file of at most `most` bytes that can be mapped; otherwise nothing, and the
    // input is read as before.
    platform::MappedFile* Map(std::size_t most);

    const std::string& name() const { return name_; }

private:
    std::FILE* file_;
    std::string name_;
    bool owned_;
    std::unique_ptr<platform::MappedFile> mapped_;
};

// Writes all of `bytes` to standard output.
void WriteOut(std::string_view bytes);

// Flushes standard output, reporting a failed write.
void FinishOut();

}  // namespace fx
