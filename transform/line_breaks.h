#pragma once

#include <string>
#include <string_view>

namespace transform {

// `text` with its lines, split at CR LF, CR or LF, joined with CR LF. A text whose breaks are all
// CR LF already comes back as it went in, without a copy.
std::string WithCrLfBreaks(std::string text);

// The editor's text of some bytes: it ends at the first zero byte, and its lines, split at
// CR LF, CR or LF, are joined with CR LF.
std::string AsEditorText(std::string_view bytes);

}  // namespace transform
