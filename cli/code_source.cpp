#include "cli/code_source.h"

#include <utility>

#include "cli/byte_io.h"
#include "platform/terminal.h"
#include "transform/cp1251.h"

namespace fx {
namespace {

std::string DropFinalLineBreak(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

// Decodes UTF-8 into Windows-1251; fails on malformed text or a character the code page lacks.
std::string Utf8ToWindows1251(const std::string& text) {
    const RunError unreadable("the code holds a character that Windows-1251 lacks");
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned code_point = lead;
        if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1;
            code_point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            code_point = lead & 0x0F;
        } else if (lead >= 0x80) {
            throw unreadable;
        }
        if (text.size() - i <= extra) {
            throw unreadable;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                throw unreadable;
            }
            code_point = code_point << 6 | (next & 0x3F);
        }
        if (!cp1251::Representable(static_cast<char16_t>(code_point))) {
            throw unreadable;
        }
        result += static_cast<char>(cp1251::FromUnicode(static_cast<char16_t>(code_point)));
        i += extra + 1;
    }
    return result;
}

}  // namespace

std::string ReadCodeFile(const std::string& path) {
    Input input(path);
    return DropFinalLineBreak(input.ReadAll());
}

std::string AskCodeOnTerminal(const std::string& prompt) {
    const std::optional<std::string> typed = platform::ReadLineUnseen(prompt);
    if (!typed) {
        throw RunError("no terminal to ask for the code on; give it with --code-file FILE");
    }
    const std::string code = DropFinalLineBreak(*typed);
    return platform::TerminalIsUtf8() ? Utf8ToWindows1251(code) : code;
}

}  // namespace fx
