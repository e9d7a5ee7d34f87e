#pragma once

#include "ui/dialogs.h"
#include "ui/window_parts.h"

namespace snippets {
struct Snippet;
}

// The "&HTML" menu's insertions: form controls, scripts, font tags, the page frame, a picture,
// a background sound, centring, a hyperlink, a heading and a comment. Each puts its text in
// place of the selection; none of them reads or checks the rest of the page.
class THtmlSnippets {
public:
    explicit THtmlSnippets(const WindowParts& window);

    void Connect();

    void RisPasClick();
    void FonMusClick();
    void HTMLAutoWRITEExecute();

    // The picture and sound dialogs, kept between uses.
    FileDialogState OPP1;
    FileDialogState OPWav1;

private:
    void Insert(const snippets::Snippet& snippet);
    void InsertFile(const char* action, FileDialogState& dialog);

    WindowParts window_;
};
