// The surface's colourer: the formats its runs index and the font the coloured text is shown in;
// the runs themselves are in the colour cache.

#include <algorithm>

#include "editor/rich_edit.h"

void TRichEdit::ResetColors() {
    const bool had = colors_.Active() || colors_.Colorer() != nullptr;
    colors_.Clear();
    formats_.clear();
    if (had) {
        display_font_ = font();
        UpdateMetrics();
    }
}

void TRichEdit::SetColorer(TLineColorer* colorer, std::vector<QTextCharFormat> formats,
                           const QFont& font) {
    ResetColors();
    if (colorer == nullptr) {
        return;
    }
    colors_.Start(colorer);
    formats_ = std::move(formats);
    display_font_ = font.resolve(this->font());
    UpdateMetrics();
}
