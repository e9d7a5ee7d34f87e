#pragma once

#include <vector>

#include "editor/rich_edit.h"
#include "html/html_rtf.h"
#include "html/rtf_reader.h"
#include "ui/window_parts.h"

// HTML syntax colouring as a mode of the main window. While it is on, the editor shows the
// page in the engine's colours: the engine colours one line at a time, from the state the line
// starts in, as the lines come into view. After a change only the changed lines are coloured
// again, and the lines after them only until their starting state is the one they had, so
// what shows is exactly what colouring the whole page again would show.
class THtmlHighlighting : private TLineColorer {
public:
    explicit THtmlHighlighting(const WindowParts& window);

    // Whether the mode is on. This is the one place that knows it: the action's check mark shows
    // it and the setting keeps it for the next start.
    bool On() const { return on_; }
    // The mode as the settings have it at start-up; the text is coloured with the next change.
    void Restore(bool on);
    void HighlightHTML();
    void HTMLHightExecute();

private:
    State Initial() const override;
    State Color(std::string_view text, bool to_line_end, std::size_t limit, const State& state,
                std::vector<Run>& runs, std::size_t& end) override;
    bool IsProse(std::uint16_t format) const override;

    WindowParts window_;
    bool on_ = false;
    THTMLRTF engine_;
    // The fonts and colours of the engine's RTF, for the formats of the runs.
    rtf::Document tables_;
    std::vector<QTextCharFormat> formats_;
    QFont font_;
    // The colour index of words outside tags, scripts and comments.
    int text_color_ = 0;
    // The colour of names, and the format of words the engine reads as names outside any tag.
    int names_color_ = 0;
    std::uint16_t loose_names_ = 0;
    // The format of text inside scripts and style sheets: shown as text, not checked as words.
    std::uint16_t code_ = 0;
};
