// html-to-rtf as a process of its own, for measuring the engine side by side with other programs:
// reads FILE (or standard input) and writes the coloured RTF to standard output.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/html_to_rtf.h"

namespace {

// Buffers the writer's small pieces into large writes.
class StdoutSink final : public RtfSink {
public:
    void Write(std::string_view bytes) override {
        if (bytes.size() > buffer_.size() - used_) {
            Flush();
            if (bytes.size() > buffer_.size()) {
                Put(bytes);
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void Flush() {
        Put(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

private:
    static void Put(std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
            throw std::runtime_error("cannot write the RTF to standard output");
        }
    }
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::size_t used_ = 0;
};

void ReadAll(std::FILE* file, std::string& text) {
    std::array<char, 1 << 16> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
        text.append(chunk.data(), n);
    }
    if (std::ferror(file)) {
        throw std::runtime_error("cannot read the input");
    }
}

std::string ReadInput(int argc, char** argv) {
    if (argc < 2) {
        std::string text;
        ReadAll(stdin, text);
        return text;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        throw std::runtime_error(std::string("cannot open ") + argv[1]);
    }
    std::string text;
    try {
        // One allocation for the whole page: growing the string as it is read would copy it.
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long size = std::ftell(file);
            std::rewind(file);
            text.reserve(size > 0 ? static_cast<std::size_t>(size) : 0);
        }
        ReadAll(file, text);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string text = ReadInput(argc, argv);
        StdoutSink sink;
        WriteHtmlRtf(text, sink);
        sink.Flush();
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "html_rtf_driver: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
