/*
 * Puts the two texts typed into the dialog around the editor's selection and closes the dialog.
 */
#include "commands/gstring_dialog.h"

#include <QLineEdit>

#include "editor/rich_edit.h"
#include "ui/ansi.h"

TGString::TGString(const WindowParts& window)
    : TToolDialog(window, QStringLiteral("Заключить сроку в..."), QSize(225, 127)) {
    setObjectName(QStringLiteral("GString"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    LayOut(QStringLiteral("До:"), Edit1, QStringLiteral("После:"), Edit2,
           [this] { Button1Click(); });
}

void TGString::Button1Click() {
    TRichEdit* memo = &Window().editor;
    const std::string before = ToAnsi(Edit1->text());
    const std::string after = ToAnsi(Edit2->text());
    const std::string selected = memo->SelText();
    // With "(" and ")" a selected word becomes "(word)"; with nothing selected "( )" is inserted,
    // one space standing between the two texts.
    memo->SetSelText(selected.empty() ? before + " " + after : before + selected + after);
    accept();
}
