/*
 * Brings a code from a file or the terminal to Windows-1251 bytes. Both ways drop one final line
 * break and then use Utf8ToWindows1251, whose empty result means the bytes are not UTF-8: the file
 * reader then keeps them as they are, while the terminal reader fails. A terminal that is not
 * UTF-8 skips the conversion.
 */
#include "cli/code_source.h"

#include <optional>
#include <string>
#include <utility>

#include "cli/byte_io.h"
#include "platform/terminal.h"
#include "transform/cp1251.h"

namespace fx {
namespace {

// The line feed goes first so that CR LF loses both bytes: "abc\r\n" gives "abc", and "abc\n\n"
// keeps one line feed.
std::string DropFinalLineBreak(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

// Decodes UTF-8 into Windows-1251: nothing when the text is not well-formed UTF-8; fails on a
// character the code page lacks.
std::optional<std::string> Utf8ToWindows1251(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code_point = lead;
        char32_t least = 0;
        if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1;
            code_point = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            code_point = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            code_point = lead & 0x07;
            least = 0x10000;
        } else if (lead >= 0x80) {
            return std::nullopt;
        }
        // The lead byte and its `extra` followers must all be there, or the loop below could read
        // past the end.
        if (text.size() - i <= extra) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // Each follower adds six bits: D0 9F starts as 0x10 and becomes 0x41F, the letter П.
            code_point = code_point << 6 | (next & 0x3F);
        }
        // Refuses forms longer than needed, such as E0 80 80 for 0, and surrogates.
        if (code_point < least || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point < 0xE000)) {
            return std::nullopt;
        }
        // The range test comes before the cast, which would otherwise cut 0x10041 down to the
        // letter A.
        if (code_point > 0xFFFF || !cp1251::Representable(static_cast<char16_t>(code_point))) {
            throw RunError("the code holds a character that Windows-1251 lacks");
        }
        result += static_cast<char>(cp1251::FromUnicode(static_cast<char16_t>(code_point)));
        i += extra + 1;
    }
    return result;
}

}  // namespace

std::string ReadCodeFile(const std::string& path) {
    Input input(path);
    // A code is a line or a few; a device that never ends (/dev/zero) must not fill the memory.
    std::string code(kCodeFileLimit + 1, '\0');
    std::size_t have = 0;
    while (have < code.size()) {
        const std::size_t got = input.Read(code.data() + have, code.size() - have);
        if (got == 0) {
            break;
        }
        have += got;
    }
    if (have > kCodeFileLimit) {
        throw RunError("the code file is larger than " + std::to_string(kCodeFileLimit) + " bytes");
    }
    code.resize(have);
    code = DropFinalLineBreak(std::move(code));
    return Utf8ToWindows1251(code).value_or(code);
}

std::string AskCodeOnTerminal(const std::string& prompt) {
    const std::optional<std::string> typed = platform::ReadLineUnseen(prompt);
    if (!typed) {
        throw RunError("no terminal to ask for the code on; give it with --code-file FILE");
    }
    const std::string code = DropFinalLineBreak(*typed);
    if (!platform::TerminalIsUtf8()) {
        return code;
    }
    const std::optional<std::string> converted = Utf8ToWindows1251(code);
    if (!converted) {
        throw RunError("the code typed is not UTF-8, as the terminal's settings say it is");
    }
    return *converted;
}

}  // namespace fx
