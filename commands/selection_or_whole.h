#pragma once

#include <string>
#include <string_view>

#include "editor/rich_edit.h"

// What most text commands work on: the selection when there is one, else the whole text. The
// result goes back as one undo step and one change event.
template <typename Transform>
void ReplaceSelectionOrWhole(TRichEdit& memo, const Transform& transform) {
    const std::string selected = memo.SelText();
    if (!selected.empty()) {
        memo.SetSelText(transform(selected));
    } else {
        memo.SetText(transform(memo.Text()));
    }
}
