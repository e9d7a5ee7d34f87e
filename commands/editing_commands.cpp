#include "commands/editing_commands.h"

#include <QAction>
#include <string>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/color_number.h"
#include "ui/texts.h"

namespace {

const QString kStatisticsCaption = QStringLiteral("Краткая статистика");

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

void TEditingCommands::Connect() {
    TActionManager& actions = *form_.ActionManager1;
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
    form_.Memo1->UndoLastEdit();
}

void TEditingCommands::Cut1Click() {
    form_.Memo1->CutToClipboard();
}

void TEditingCommands::Copy1Click() {
    form_.Memo1->CopyToClipboard();
}

void TEditingCommands::Paste1Click() {
    form_.Memo1->PasteFromClipboard();
}

void TEditingCommands::Delete1Click() {
    form_.Memo1->ClearSelection();
}

void TEditingCommands::Clear1Click() {
    form_.Memo1->Clear();
}

void TEditingCommands::SelAll1Click() {
    form_.Memo1->SelectAll();
}

void TEditingCommands::FONT1Click() {
    TRichEdit* memo = form_.Memo1;
    QFont font = memo->font();
    QColor color = memo->FontColor();
    if (form_.Ask().ChooseFont(font, color)) {
        memo->setFont(font);
        memo->SetFontColor(color);
    }
    // Written whether the dialog was confirmed or not; a style key only for a single style.
    form_.Settings->Write(setting::kFontSize, memo->font().pointSize());
    form_.Settings->Write(setting::kTextColor, ToColorNumber(color));
    const QFont& shown = memo->font();
    const bool styles[] = {shown.bold(), shown.italic(), shown.underline(), shown.strikeOut()};
    int style = -1;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (styles[i]) {
            style = i;
            ++count;
        }
    }
    if (count == 1) {
        form_.Settings->Write(setting::kTextStyle, style);
    }
}

void TEditingCommands::WordWrapExecute() {
    TRichEdit* memo = form_.Memo1;
    memo->SetWordWrap(!memo->WordWrap());
    QAction* action = form_.ActionManager1->Action("WordWrap");
    action->setChecked(!action->isChecked());
    memo->SetScrollBars(memo->WordWrap() ? TRichEdit::TScrollStyle::Vertical
                                         : TRichEdit::TScrollStyle::Both);
}

void TEditingCommands::Align(const char* checked_action) {
    for (const char* id : {"PoCentru", "PoLevomu", "PoPravomu"}) {
        form_.ActionManager1->Action(id)->setChecked(std::string_view(id) == checked_action);
    }
}

void TEditingCommands::PoCentruExecute() {
    form_.Memo1->SetAlignment(TRichEdit::TAlignment::Center);
    Align("PoCentru");
}

void TEditingCommands::PoLevomuExecute() {
    form_.Memo1->SetAlignment(TRichEdit::TAlignment::Left);
    Align("PoLevomu");
}

void TEditingCommands::PoPravomuExecute() {
    form_.Memo1->SetAlignment(TRichEdit::TAlignment::Right);
    Align("PoPravomu");
}

void TEditingCommands::STATISTIKAClick() {
    form_.Ask().Message(Statistics(form_.Memo1->Text(), form_.Memo1->Lines().Count()),
                        kStatisticsCaption, MessageIcon::Information, MessageButtons::Ok);
}
