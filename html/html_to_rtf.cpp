#include "html/html_to_rtf.h"

#include <algorithm>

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

}  // namespace

HtmlRtfStream::HtmlRtfStream(Form form) : form_(form), text_(THTMLRTF::kPadding, '\0') {}

void HtmlRtfStream::TakeText(std::string_view input) {
    if (zero_seen_) {
        return;
    }
    if (const std::size_t zero = input.find('\0'); zero != std::string_view::npos) {
        input = input.substr(0, zero);
        zero_seen_ = true;
    }
    text_.resize(Length());
    text_.append(input);
    text_.append(THTMLRTF::kPadding, '\0');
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
    const std::size_t length = Length();
    // A token is settled once it ends far enough before the end of the text seen so far.
    std::int32_t limit = static_cast<std::int32_t>(length);
    if (!at_end) {
        limit = length > kLookAhead ? static_cast<std::int32_t>(length - kLookAhead) : -1;
    }
    THTMLRTF::Checkpoint settled = THTMLRTF::WriteTokensUpTo(
        std::string_view(text_.data(), length), checkpoint_, limit,
        form_ == Form::kPortable ? THTMLRTF::Writing::kPortable : THTMLRTF::Writing::kEditorText,
        output);
    // Only the text from a little before the first unwritten token on is kept.
    const std::int32_t keep_from = std::max(0, settled.Run - kLookBehind);
    text_.erase(0, static_cast<std::size_t>(keep_from));
    settled.Run -= keep_from;
    checkpoint_ = settled;
    // A token longer than the pieces is tried again only once the text has doubled, so that it is
    // not scanned anew for every piece.
    next_try_ = std::max(kLookAhead, 2 * Length());
}

void HtmlRtfStream::Feed(std::string_view input, std::string& output) {
    WriteStart(output);
    TakeText(input);
    if (Length() > next_try_) {
        WriteTokens(false, output);
    }
}

void HtmlRtfStream::Finish(std::string& output) {
    WriteStart(output);
    WriteTokens(true, output);
    if (form_ == Form::kEditor) {
        StringSink sink(output);
        engine_.WriteEnd(sink);
    } else {
        output += "}";
    }
}
