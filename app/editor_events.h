#pragma once

#include <QSet>
#include <functional>

#include "ui/window_parts.h"

class QKeyEvent;
class QMouseEvent;

// The main window's handlers of its editor's events: the caret read-out, the modified flag and
// re-colouring on change, the selection commands' enabled state, and the hidden key sequence.
class TEditorEvents {
public:
    // `last_sel_start` and `hidden_key_index` are the window's LastSelStart and HiddenKeyIndex;
    // `recolor` colours the text again after a change (while the HTML mode is on), and
    // `show_caret` shows the caret's place.
    TEditorEvents(const WindowParts& window, int& last_sel_start, int& hidden_key_index,
                  std::function<void()> recolor, std::function<void()> show_caret);

    void Memo1Change();
    void Memo1KeyDown(QKeyEvent* event);
    void Memo1KeyPress(QKeyEvent* event);
    void Memo1KeyUp(QKeyEvent* event);
    void Memo1MouseDown(QMouseEvent* event);
    void Memo1MouseMove(QMouseEvent* event);

    // Attaches Memo1Change as the editor's change handler.
    void AttachChange();

private:
    // The commands on the selection are enabled while there is one.
    void EnableSelectionCommands();
    void ShowGreeting();

    WindowParts window_;
    int& last_sel_start_;
    int& hidden_key_index_;
    std::function<void()> recolor_;
    std::function<void()> show_caret_;
    // The keys pressed in the editor and not yet released. A key whose press went elsewhere (a
    // shortcut such as F3, Enter in the find dialog) records nothing when it is released.
    QSet<int> keys_down_;
};
