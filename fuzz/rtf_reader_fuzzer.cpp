#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/rtf_reader.h"

// Any bytes either read or fail with ReadError; the runs always lie inside the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const rtf::Document document = rtf::ReadRtf(input);
        std::size_t next = 0;
        for (const rtf::Run& run : document.Runs) {
            if (run.Start != next || run.Length == 0) {
                std::abort();
            }
            next = run.Start + run.Length;
        }
        if (next != document.Text.size()) {
            std::abort();
        }
    } catch (const rtf::ReadError&) {
    }
    return 0;
}
