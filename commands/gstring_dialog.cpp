#include "commands/gstring_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/ansi.h"
#include "app/exception_guard.h"
#include "app/main_window.h"
#include "app/rich_edit.h"

TGString::TGString(TForm1* form)
    : TToolDialog(form, QStringLiteral("Заключить сроку в..."), QSize(225, 127)) {
    setObjectName(QStringLiteral("GString"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("До:"), Edit1);
    fields->addRow(QStringLiteral("После:"), Edit2);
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

void TGString::Button1Click() {
    TRichEdit* memo = Form().Memo1;
    const std::string before = ToAnsi(Edit1->text());
    const std::string after = ToAnsi(Edit2->text());
    const std::string selected = memo->SelText();
    memo->SetSelText(selected.empty() ? before + " " + after : before + selected + after);
    accept();
}
