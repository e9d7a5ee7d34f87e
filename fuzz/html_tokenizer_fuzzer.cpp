#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_rtf.h"
#include "html/rtf_reader.h"

// Tokenizes any bytes and checks that the tokens tile the text up to its end, and that the written
// RTF reads back to the same text with one run per visible token in the colour it was given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    THTMLRTF tokens;
    tokens.SetText(text);
    std::int32_t expected_offset = 0;
    std::string expected_text;
    std::vector<THTMLRTF::Token> visible;
    while (!tokens.AtEnd()) {
        const THTMLRTF::Token token = tokens.CurrentToken();
        if (token.Offset != expected_offset || token.Length < 0) {
            std::abort();
        }
        expected_offset += token.Length;
        const std::string_view token_text = tokens.TokenText();
        if (token_text == "\r\n" || token_text == "\r") {
            expected_text += "\r\n";
            visible.push_back(token);
        } else if (!token_text.empty() && token_text != "\n") {
            expected_text += token_text;
            visible.push_back(token);
        }
        tokens.NextToken();
    }
    const std::size_t end = text.find('\0');
    if (static_cast<std::size_t>(expected_offset) != (end == std::string_view::npos ? size : end)) {
        std::abort();
    }
    THTMLRTF writer;
    writer.SetText(text);
    const rtf::Document document = rtf::ReadRtf(writer.GetRtf());
    if (document.Text != expected_text || document.Runs.size() != visible.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const bool line_break = text[static_cast<std::size_t>(visible[i].Offset)] == '\r';
        if (!line_break && document.Runs[i].ColorIndex != visible[i].Color) {
            std::abort();
        }
    }
    return 0;
}
