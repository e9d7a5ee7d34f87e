#include "commands/ots_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <climits>

#include "app/exception_guard.h"
#include "app/main_window.h"
#include "app/rich_edit.h"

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

int TSpinEdit::Value() const {
    bool ok = false;
    const int value = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

TOTS::TOTS(TForm1* form) : TToolDialog(form, QStringLiteral("Отступ..."), QSize(272, 125)) {
    setObjectName(QStringLiteral("OTS"));
    SP1 = new TSpinEdit(this);
    SP2 = new TSpinEdit(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Отступ слева:"), SP1);
    fields->addRow(QStringLiteral("Отступ сверху:"), SP2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TOTS::Button1Click() {
    TRichEdit* memo = Form().Memo1;
    QRect rect = memo->FormattingRect();
    rect.setLeft(SP1->Value());
    rect.setTop(SP2->Value());
    memo->SetFormattingRect(rect);
    memo->viewport()->update();
    accept();
}
