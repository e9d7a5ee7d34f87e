#pragma once

#include <QSet>

class QKeyEvent;
class QMouseEvent;
class TForm1;

// The main window's handlers of its editor's events: the caret read-out, the modified flag and
// re-colouring on change, the selection commands' enabled state, and the hidden key sequence.
class TEditorEvents {
public:
    explicit TEditorEvents(TForm1& form);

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

    TForm1& form_;
    // The keys pressed in the editor and not yet released. A key whose press went elsewhere (a
    // shortcut such as F3, Enter in the find dialog) records nothing when it is released.
    QSet<int> keys_down_;
};
