#pragma once

#include <vector>

#include "html/html_rtf.h"
#include "html/rtf_reader.h"

class TForm1;

// HTML syntax colouring as a mode of the main window: while it is on, every change of the
// document colours it again. Switching the mode on loads the engine's RTF of the whole page
// into the editor; after a change the page is tokenized again, and only the lines whose tokens
// changed are coloured anew, which shows exactly what loading the whole RTF again would show.
class THtmlHighlighting {
public:
    explicit THtmlHighlighting(TForm1& form);

    void HighlightHTML();
    void HTMLHightExecute();

private:
    // Loads the RTF of the whole page, as the first colouring does.
    void ColourWholePage(const std::string& text);
    // Colours the lines whose tokens differ from those of the last colouring.
    void ColourChangedLines(std::vector<THTMLRTF::Token> tokens);
    // The tokens that lie between two offsets, as the runs an RTF load would give them.
    rtf::Document RunsOver(const std::vector<THTMLRTF::Token>& tokens, std::size_t from,
                           std::size_t to) const;

    TForm1& form_;
    // The tokens the editor shows now; empty when the page must be coloured whole.
    std::vector<THTMLRTF::Token> shown_;
    // The fonts and colours of the engine's RTF, for runs made from tokens.
    rtf::Document tables_;
};
