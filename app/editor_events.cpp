#include "app/editor_events.h"

#include <QKeyEvent>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/credits.h"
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

TEditorEvents::TEditorEvents(TForm1& form) : form_(form) {
    TRichEdit* memo = form_.Memo1;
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
    form_.Memo1->OnChange = [this] { RunGuarded([this] { Memo1Change(); }); };
}

void TEditorEvents::Memo1Change() {
    if (form_.HtmlHighlightOn) {
        form_.HighlightHTML();
    }
    form_.Document().SetModified(true);
    form_.ShowCaretPosition();
    // Replace works on the editor's text: it is offered only while there is some.
    form_.ActionManager1->Action("SearchReplace1")->setEnabled(form_.Memo1->TextLength() > 0);
}

void TEditorEvents::Memo1KeyDown(QKeyEvent* event) {
    keys_down_.insert(event->key());
    form_.ShowCaretPosition();
    // Qt leaves a modifier out of its own key's event; the Alt key itself counts as pressed
    // with Alt held.
    if (!(event->modifiers() & Qt::AltModifier) && event->key() != Qt::Key_Alt) {
        return;
    }
    const int expected = kHiddenSequence[form_.HiddenKeyIndex - 1];
    if (event->key() != expected) {
        form_.HiddenKeyIndex = 1;
    } else if (form_.HiddenKeyIndex == kHiddenLength) {
        ShowGreeting();
        form_.HiddenKeyIndex = 1;
    } else {
        ++form_.HiddenKeyIndex;
    }
}

void TEditorEvents::Memo1KeyPress(QKeyEvent*) {
    form_.ShowCaretPosition();
}

void TEditorEvents::Memo1KeyUp(QKeyEvent* event) {
    // The release of a key that selected a match would put the search back to its start.
    if (!keys_down_.remove(event->key())) {
        return;
    }
    form_.LastSelStart = form_.Memo1->SelStart();
}

void TEditorEvents::Memo1MouseDown(QMouseEvent*) {
    form_.ShowCaretPosition();
}

void TEditorEvents::Memo1MouseMove(QMouseEvent*) {
    EnableSelectionCommands();
}

void TEditorEvents::EnableSelectionCommands() {
    const bool selected = form_.Memo1->SelLength() != 0;
    for (const char* id : {"SaveSelT", "Cutq", "Copyq", "Delq"}) {
        form_.ActionManager1->Action(id)->setEnabled(selected);
    }
}

void TEditorEvents::ShowGreeting() {
    QStringList lines{kGreeting, kGreetingPeople};
    lines.append(Credits());
    form_.Ask().Message(lines.join(QStringLiteral("\r\n")), texts::kMessageCaption,
                        MessageIcon::Information, MessageButtons::Ok);
}
