#include "html/html_to_rtf.h"

#include <algorithm>

#include "transform/cp1251.h"

void WriteHtmlRtf(std::string_view text, RtfSink& sink) {
    THTMLRTF engine;
    engine.SetText(text);
    engine.WriteRtf(sink);
}

std::string HtmlToRtf(std::string_view text) {
    std::string rtf;
    StringSink sink(rtf);
    WriteHtmlRtf(text, sink);
    return rtf;
}

namespace {

// How far past its end the tokenizer looks to settle a token: the longest entity name after an
// "&", the "!--" after a "<", the LF after a CR. A token that ends this far before the end of the
// text seen so far is the token the whole text has there.
constexpr std::size_t kLookAhead = 16;
// How far before a token the tokenizer looks back: the "--" of a comment's closing "-->".
constexpr std::int32_t kLookBehind = 16;

constexpr std::string_view kPortableHeader = "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0\\deftab720";
constexpr std::string_view kPortableFontTable =
    "{\\fonttbl{\\f0\\fmodern\\fcharset204 Courier New;}}\r\n";
constexpr std::string_view kPortableDocumentStart = "\\deflang1049\\pard\\plain\\f0\\fs20\\f0 ";

// The token with every byte above 127 as an escape: its Unicode character, for the readers that
// go by those alone, followed by the byte in the declared code page, for the readers that do not
// know them. Readers that take the document's own bytes as Latin-1 or drop them see neither.
std::string_view PortableText(std::string_view text, std::string& portable) {
    constexpr char kDigits[] = "0123456789abcdef";
    if (std::none_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) {
        return text;
    }
    portable.clear();
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            portable += c;
        } else {
            // Every character of the code page lies below U+8000, where \u counts unsigned.
            portable += "\\u";
            portable += std::to_string(cp1251::ToUnicode(byte));
            portable += "\\'";
            portable += kDigits[byte >> 4];
            portable += kDigits[byte & 15];
        }
    }
    return portable;
}

}  // namespace

HtmlRtfStream::HtmlRtfStream(Form form) : form_(form) {}

void HtmlRtfStream::TakeText(std::string_view input) {
    if (zero_seen_) {
        return;
    }
    if (const std::size_t zero = input.find('\0'); zero != std::string_view::npos) {
        input = input.substr(0, zero);
        zero_seen_ = true;
    }
    const char* p = input.data();
    const char* const end = p + input.size();
    while (p < end) {
        if (carriage_return_) {
            carriage_return_ = false;
            text_ += "\r\n";
            p += *p == '\n';
            continue;
        }
        const char* const line_end =
            std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        text_.append(p, line_end);
        if (line_end == end) {
            break;
        }
        if (*line_end == '\r') {
            carriage_return_ = true;
        } else {
            text_ += "\r\n";
        }
        p = line_end + 1;
    }
}

void HtmlRtfStream::WriteStart(std::string& output) {
    if (started_) {
        return;
    }
    started_ = true;
    if (form_ == Form::kEditor) {
        StringSink sink(output);
        engine_.WriteStart(sink);
        return;
    }
    output += kPortableHeader;
    output += kPortableFontTable;
    output += "{\\colortbl\\red0\\green0\\blue0;";
    for (const Color color : THTMLRTF::Palette()) {
        output += engine_.ColorEntry(color);
    }
    output += "}\r\n";
    output += kPortableDocumentStart;
}

void HtmlRtfStream::WriteTokens(bool at_end, std::string& output) {
    engine_.Resume(text_, checkpoint_);
    // A token is settled once it ends far enough before the end of the text seen so far.
    std::int32_t limit = static_cast<std::int32_t>(text_.size());
    if (!at_end) {
        limit =
            text_.size() > kLookAhead ? static_cast<std::int32_t>(text_.size() - kLookAhead) : -1;
    }
    THTMLRTF::Checkpoint settled = engine_.WriteTokensUpTo(
        limit, body_, form_ == Form::kPortable ? PortableText : nullptr, checkpoint_);
    output.append(body_.View());
    body_.Clear();
    // Only the text from a little before the first unwritten token on is kept.
    const std::int32_t keep_from = std::max(0, settled.Run - kLookBehind);
    text_.erase(0, static_cast<std::size_t>(keep_from));
    settled.Run -= keep_from;
    checkpoint_ = settled;
    // A token longer than the pieces is tried again only once the text has doubled, so that it is
    // not scanned anew for every piece.
    next_try_ = std::max(kLookAhead, 2 * text_.size());
}

void HtmlRtfStream::Feed(std::string_view input, std::string& output) {
    WriteStart(output);
    TakeText(input);
    if (text_.size() > next_try_) {
        WriteTokens(false, output);
    }
}

void HtmlRtfStream::Finish(std::string& output) {
    WriteStart(output);
    if (carriage_return_) {
        carriage_return_ = false;
        text_ += "\r\n";
    }
    WriteTokens(true, output);
    if (form_ == Form::kEditor) {
        StringSink sink(output);
        engine_.WriteEnd(sink);
    } else {
        output += "}";
    }
}
