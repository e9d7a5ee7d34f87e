#pragma once

class TForm1;

// HTML syntax colouring as a mode of the main window: while it is on, every change of the
// document colours it again through the engine's RTF, loaded into the editor as display state.
class THtmlHighlighting {
public:
    explicit THtmlHighlighting(TForm1& form) : form_(form) {}

    void HighlightHTML();
    void HTMLHightExecute();

private:
    TForm1& form_;
};
