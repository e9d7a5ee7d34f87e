#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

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

    const std::string& name() const { return name_; }

private:
    std::FILE* file_;
    std::string name_;
    bool owned_;
};

// Writes all of `bytes` to standard output.
void WriteOut(std::string_view bytes);

// Flushes standard output, reporting a failed write.
void FinishOut();

}  // namespace fx
