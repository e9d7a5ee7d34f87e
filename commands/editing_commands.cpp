/*
 * Carries out the plain editing commands by passing them to the editor and, where a command has a
 * lasting state, bringing the check marks, scroll bars or settings into line with it. Connect ties
 * each action id to its handler, so a command runs when its action fires. The alignment handlers
 * share Align, which moves the check mark, and the statistics are counted from the editor's text
 * on every click.
 */
#include "commands/editing_commands.h"

#include <QAction>
#include <string>

#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/color_number.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/texts.h"

namespace {

const QString kStatisticsCaption = QStringLiteral("Краткая статистика");

// Counts bytes of the text. Line ends and backspace bytes are left out of both totals, while a tab
// counts as a character that is no blank: "a b" with CR LF after it gives 2 without spaces and 3
// with them.
QString Statistics(const std::string& text, int lines) {
    int without_blanks = 0;
    int with_blanks = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\b') {
            continue;
        }
        ++with_blanks;
        if (c != ' ') {
            ++without_blanks;
        }
    }
    return QStringLiteral(
               "Количество символов (без пробелов): %1\n\rКоличество символов (с "
               "пробелами): %2\n\rВсего строк в документе: %3")
        .arg(without_blanks)
        .arg(with_blanks)
        .arg(lines);
}

}  // namespace

// The handlers capture this object, so it has to stay alive for as long as the actions can fire.
void TEditingCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("Cancel", [this] { Undo1Click(); });
    actions.Connect("Cutq", [this] { Cut1Click(); });
    actions.Connect("Copyq", [this] { Copy1Click(); });
    actions.Connect("Paste", [this] { Paste1Click(); });
    actions.Connect("Delq", [this] { Delete1Click(); });
    actions.Connect("ClearD", [this] { Clear1Click(); });
    actions.Connect("SelAll", [this] { SelAll1Click(); });
    actions.Connect("Font", [this] { FONT1Click(); });
    actions.Connect("WordWrap", [this] { WordWrapExecute(); });
    actions.Connect("PoCentru", [this] { PoCentruExecute(); });
    actions.Connect("PoLevomu", [this] { PoLevomuExecute(); });
    actions.Connect("PoPravomu", [this] { PoPravomuExecute(); });
    actions.Connect("Statistyk", [this] { STATISTIKAClick(); });
}

void TEditingCommands::Undo1Click() {
    window_.editor.UndoLastEdit();
}

void TEditingCommands::Cut1Click() {
    window_.editor.CutToClipboard();
}

void TEditingCommands::Copy1Click() {
    window_.editor.CopyToClipboard();
}

void TEditingCommands::Paste1Click() {
    window_.editor.PasteFromClipboard();
}

void TEditingCommands::Delete1Click() {
    window_.editor.ClearSelection();
}

void TEditingCommands::Clear1Click() {
    window_.editor.Clear();
}

void TEditingCommands::SelAll1Click() {
    window_.editor.SelectAll();
}

void TEditingCommands::FONT1Click() {
    TRichEdit* memo = &window_.editor;
    QFont font = memo->font();
    QColor color = memo->FontColor();
    if (window_.dialogs.ChooseFont(font, color)) {
        memo->setFont(font);
        memo->SetFontColor(color);
    }
    // Written whether the dialog was confirmed or not; a style key only for a single style.
    window_.settings.Write(setting::kFontSize, memo->font().pointSize());
    // The colour comes from the local variable and the size from the editor, which has the new
    // font only after a confirmed dialog.
    window_.settings.Write(setting::kTextColor, ToColorNumber(color));
    const QFont& shown = memo->font();
    const bool styles[] = {shown.bold(), shown.italic(), shown.underline(), shown.strikeOut()};
    int style = -1;
    int count = 0;
    // The index is the number that gets stored: bold alone writes 0, strike-out alone 3. Bold with
    // italic makes the count 2, so the stored style stays as it was.
    for (int i = 0; i < 4; ++i) {
        if (styles[i]) {
            style = i;
            ++count;
        }
    }
    if (count == 1) {
        window_.settings.Write(setting::kTextStyle, style);
    }
}

void TEditingCommands::WordWrapExecute() {
    TRichEdit* memo = &window_.editor;
    memo->SetWordWrap(!memo->WordWrap());
    QAction* action = window_.actions.Action("WordWrap");
    action->setChecked(!action->isChecked());
    // Chosen after the toggle, from the new state: wrapped text has no long lines to scroll to, so
    // the horizontal bar is dropped.
    memo->SetScrollBars(memo->WordWrap() ? TRichEdit::TScrollStyle::Vertical
                                         : TRichEdit::TScrollStyle::Both);
}

// Checks one of the three alignment actions and unchecks the others. The ids are compared by
// content, not by pointer, and an id outside the list would leave all three unchecked.
void TEditingCommands::Align(const char* checked_action) {
    for (const char* id : {"PoCentru", "PoLevomu", "PoPravomu"}) {
        window_.actions.Action(id)->setChecked(std::string_view(id) == checked_action);
    }
}

void TEditingCommands::PoCentruExecute() {
    window_.editor.SetAlignment(TRichEdit::TAlignment::Center);
    Align("PoCentru");
}

void TEditingCommands::PoLevomuExecute() {
    window_.editor.SetAlignment(TRichEdit::TAlignment::Left);
    Align("PoLevomu");
}

void TEditingCommands::PoPravomuExecute() {
    window_.editor.SetAlignment(TRichEdit::TAlignment::Right);
    Align("PoPravomu");
}

void TEditingCommands::STATISTIKAClick() {
    window_.dialogs.Message(Statistics(window_.editor.Text(), window_.editor.Lines().Count()),
                            kStatisticsCaption, MessageIcon::Information, MessageButtons::Ok);
}
