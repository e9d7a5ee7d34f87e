/*
 * Adds a replace field and two replace buttons to the layouts of the find dialog, and passes their
 * clicks to handlers that the owner assigns. The handlers are read at click time, so they may be
 * set after construction, and an unset one does nothing.
 */
#include "commands/replace_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commands/search_texts.h"
#include "ui/exception_guard.h"

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : TFindDialog(parent, search_texts::kReplaceCaption) {
    setObjectName(QStringLiteral("ReplaceDialog1"));
    ReplaceEdit = new QLineEdit(this);
    auto* replace_label = new QLabel(search_texts::kReplaceWith, this);
    replace_label->setBuddy(ReplaceEdit);
    fields_->addWidget(replace_label, 1, 0);
    fields_->addWidget(ReplaceEdit, 1, 1);
    setTabOrder(FindEdit, ReplaceEdit);

    ReplaceButton = new QPushButton(search_texts::kReplace, this);
    ReplaceAllButton = new QPushButton(search_texts::kReplaceAll, this);
    // The first insert shifts what follows, so indexes 1 and 2 put both buttons, in this order,
    // right after the layout's first item.
    buttons_->insertWidget(1, ReplaceButton);
    buttons_->insertWidget(2, ReplaceAllButton);
    const auto run = [](const std::function<void()>& handler) {
        if (handler) {
            RunGuarded(handler);
        }
    };
    connect(ReplaceButton, &QPushButton::clicked, this, [this, run] { run(OnReplace); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this, run] { run(OnReplaceAll); });
}

QString TReplaceDialog::ReplaceText() const {
    return ReplaceEdit->text();
}
