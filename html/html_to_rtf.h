#pragma once

#include <string>
#include <string_view>

#include "html/rtf_syntax.h"

// The coloured RTF document of an HTML text, exactly as the editor loads it: the one entry point of
// the editor's colouring and of the command line's html-to-rtf. text must stay alive and unchanged
// while the call runs; the document goes into sink piece by piece.
void WriteHtmlRtf(std::string_view text, RtfSink& sink);

// The same document as one string.
std::string HtmlToRtf(std::string_view text);
