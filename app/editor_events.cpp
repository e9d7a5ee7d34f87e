#include "app/editor_events.h"

#include <QKeyEvent>

#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/credits.h"
#include "ui/dialogs.h"
#include "ui/document_state.h"
#include "ui/exception_guard.h"
#include "ui/texts.h"

namespace {

constexpr char kHiddenSequence[] = "QUILLMAGICKEY";
constexpr int kHiddenLength = sizeof kHiddenSequence - 1;

const QString kGreeting = QStringLiteral(
    "Добро пожаловать в редактор Orvanel! Вы только что активировали секретный код! Тот, кто "
    "пришлет мне на мыло свое мнение о программе, будет помещен в это окно!");
const QString kGreetingPeople = QStringLiteral("Люди, которые не поленились мне написать:");

}  // namespace

TEditorEvents::TEditorEvents(const WindowParts& window, int& last_sel_start, int& hidden_key_index,
                             std::function<void()> recolor, std::function<void()> show_caret)
    : window_(window),
      last_sel_start_(last_sel_start),
      hidden_key_index_(hidden_key_index),
      recolor_(std::move(recolor)),
      show_caret_(std::move(show_caret)) {
    TRichEdit* memo = &window_.editor;
    AttachChange();
    memo->OnKeyDown = [this](QKeyEvent* e) { RunGuarded([&] { Memo1KeyDown(e); }); };
    memo->OnKeyPress = [this](QKeyEvent* e) { RunGuarded([&] { Memo1KeyPress(e); }); };
    memo->OnKeyUp = [this](QKeyEvent* e) { RunGuarded([&] { Memo1KeyUp(e); }); };
    memo->OnMouseDown = [this](QMouseEvent* e) { RunGuarded([&] { Memo1MouseDown(e); }); };
    memo->OnMouseMove = [this](QMouseEvent* e) { RunGuarded([&] { Memo1MouseMove(e); }); };
    // A selection made with the keys, or by a command, counts as much as one made with the mouse.
    QObject::connect(memo, &TRichEdit::selectionChanged, memo,
                     [this] { RunGuarded([this] { EnableSelectionCommands(); }); });
}

void TEditorEvents::AttachChange() {
    window_.editor.OnChange = [this] { RunGuarded([this] { Memo1Change(); }); };
}

void TEditorEvents::Memo1Change() {
    recolor_();
    window_.document.SetModified(true);
    show_caret_();
    // Replace works on the editor's text: it is offered only while there is some.
    window_.actions.Action("SearchReplace1")->setEnabled(window_.editor.TextLength() > 0);
}

void TEditorEvents::Memo1KeyDown(QKeyEvent* event) {
    keys_down_.insert(event->key());
    show_caret_();
    // Qt leaves a modifier out of its own key's event; the Alt key itself counts as pressed
    // with Alt held.
    if (!(event->modifiers() & Qt::AltModifier) && event->key() != Qt::Key_Alt) {
        return;
    }
    const int expected = kHiddenSequence[hidden_key_index_ - 1];
    if (event->key() != expected) {
        hidden_key_index_ = 1;
    } else if (hidden_key_index_ == kHiddenLength) {
        ShowGreeting();
        hidden_key_index_ = 1;
    } else {
        ++hidden_key_index_;
    }
}

void TEditorEvents::Memo1KeyPress(QKeyEvent*) {
    show_caret_();
}

void TEditorEvents::Memo1KeyUp(QKeyEvent* event) {
    // The release of a key that selected a match would put the search back to its start.
    if (!keys_down_.remove(event->key())) {
        return;
    }
    last_sel_start_ = window_.editor.SelStart();
}

void TEditorEvents::Memo1MouseDown(QMouseEvent*) {
    show_caret_();
}

void TEditorEvents::Memo1MouseMove(QMouseEvent*) {
    EnableSelectionCommands();
}

void TEditorEvents::EnableSelectionCommands() {
    const bool selected = window_.editor.SelLength() != 0;
    for (const char* id : {"SaveSelT", "Cutq", "Copyq", "Delq"}) {
        window_.actions.Action(id)->setEnabled(selected);
    }
}

void TEditorEvents::ShowGreeting() {
    QStringList lines{kGreeting, kGreetingPeople};
    lines.append(Credits());
    window_.dialogs.Message(lines.join(QStringLiteral("\r\n")), texts::kMessageCaption,
                            MessageIcon::Information, MessageButtons::Ok);
}
