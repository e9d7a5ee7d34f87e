/*
 * Lets the user set the left and top edges of the editor's text area, through two spin fields that
 * are read from their text.
 */
#include "commands/ots_dialog.h"

#include <QLineEdit>
#include <climits>

#include "editor/rich_edit.h"

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(INT_MIN, INT_MAX);
    setValue(0);
    lineEdit()->setMaxLength(3);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString& text) {
    lineEdit()->setText(text);
}

// Reads the typed text itself and not the spin box's own value: " -5" gives -5, while an empty
// field or "1-2" gives 0.
int TSpinEdit::Value() const {
    bool ok = false;
    const int value = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

TOTS::TOTS(const WindowParts& window)
    : TToolDialog(window, QStringLiteral("Отступ..."), QSize(272, 125)) {
    setObjectName(QStringLiteral("OTS"));
    SP1 = new TSpinEdit(this);
    SP2 = new TSpinEdit(this);
    LayOut(QStringLiteral("Отступ слева:"), SP1, QStringLiteral("Отступ сверху:"), SP2,
           [this] { Button1Click(); });
}

void TOTS::Button1Click() {
    TRichEdit* memo = &Window().editor;
    QRect rect = memo->FormattingRect();
    // setLeft and setTop move one edge each, so the right and bottom edges stay and the area
    // changes its size.
    rect.setLeft(SP1->Value());
    rect.setTop(SP2->Value());
    memo->SetFormattingRect(rect);
    memo->viewport()->update();
    accept();
}
