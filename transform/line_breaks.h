#pragma once

#include <string>
#include <string_view>

namespace transform {

// The editor's text of some bytes: it ends at the first zero byte, and its lines, split at
// CR LF, CR or LF, are joined with CR LF.
std::string AsEditorText(std::string_view bytes);

}  // namespace transform
