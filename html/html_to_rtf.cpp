#include "html/html_to_rtf.h"

#include "html/html_rtf.h"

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
