#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/ini_text.h"

namespace {

// A name or value of letters, so that it means the same wherever it is written.
std::string Word(std::string_view& bytes, std::size_t max) {
    std::string word;
    while (!bytes.empty() && word.size() < max) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        if (byte == 0xFF) {
            break;
        }
        word += static_cast<char>('a' + byte % 26);
    }
    return word.empty() ? "k" : word;
}

}  // namespace

// Reads any text as a settings file, and checks that a key written reads back as written while
// every other key of the file keeps its value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string section = Word(bytes, 4);
    const std::string key = Word(bytes, 4);
    const std::string other = Word(bytes, 4);
    const std::string value = Word(bytes, 8);
    const std::string_view text = bytes;

    if (const auto found = ini::Find(text, section, other)) {
        if (const auto number = ini::ParseInteger(*found)) {
            if (ini::ParseInteger(std::to_string(*number)) != number) {
                std::abort();
            }
        }
    }
    const std::string changed = ini::Set(text, section, key, value);
    if (ini::Find(changed, section, key) != value) {
        std::abort();
    }
    if (other != key && ini::Find(changed, section, other) != ini::Find(text, section, other)) {
        std::abort();
    }
    if (other != section && ini::Find(changed, other, key) != ini::Find(text, other, key)) {
        std::abort();
    }
    return 0;
}
