/*
 * Wraps C stdio so that failed opens, reads and writes become RunError with the reason in the
 * message. An Input is either mapped by Map or read until Read gives 0; the write functions share
 * stdout, whose buffer FinishOut empties at the end.
 */
#include "cli/byte_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fx {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

Input::Input(const std::string& path)
    : file_(path == "-" ? stdin : std::fopen(path.c_str(), "rb")),
      name_(path == "-" ? "standard input" : path),
      owned_(path != "-") {
    if (file_ == nullptr) {
        throw RunError("cannot open " + name_ + ": " + Reason());
    }
    // A directory opens for reading here, and its size reads as enormous.
    std::error_code error;
    if (owned_ && std::filesystem::is_directory(path, error)) {
        // The destructor does not run for a constructor that throws, so the file is closed here.
        std::fclose(file_);
        throw RunError("cannot read " + name_ + ": " + std::strerror(EISDIR));
    }
}

Input::~Input() {
    if (owned_) {
        std::fclose(file_);
    }
}

std::size_t Input::Read(char* buffer, std::size_t size) {
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got < size && std::ferror(file_)) {
        throw RunError("cannot read " + name_ + ": " + Reason());
    }
    return got;
}

std::string Input::ReadAll() {
    constexpr std::size_t kStep = 1 << 20;
    std::string all;
    // A file is read in one piece of its size; a pipe, or a file that grows meanwhile, grows
    // the string as it comes.
    std::size_t step = kStep;
    // Only a named file is measured. A size of 0 or a failed ftell leaves the 1 MiB step.
    if (owned_ && std::fseek(file_, 0, SEEK_END) == 0) {
        const long size = std::ftell(file_);
        std::rewind(file_);
        if (size > 0) {
            step = static_cast<std::size_t>(size);
        }
    }
    for (;;) {
        const std::size_t old_size = all.size();
        all.resize(old_size + step);
        const std::size_t got = Read(all.data() + old_size, step);
        all.resize(old_size + got);
        // A file of 3000 bytes fills the first step, and a second read that gives 0 ends the loop.
        if (got == 0) {
            return all;
        }
        step = kStep;
    }
}

platform::MappedFile* Input::Map(std::size_t most) {
    // Once made, the mapping is kept, and a later call returns it whatever its `most`.
    if (mapped_ == nullptr) {
        mapped_ = platform::MappedFile::Map(file_, most);
    }
    return mapped_.get();
}

void WriteOut(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        throw RunError("cannot write standard output: " + Reason());
    }
}

// stdout is buffered, so a full disk may show only here.
void FinishOut() {
    if (std::fflush(stdout) != 0) {
        throw RunError("cannot write standard output: " + Reason());
    }
}

}  // namespace fx
