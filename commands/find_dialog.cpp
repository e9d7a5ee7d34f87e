/*
 * Builds the modeless find dialog and gives access to its options; the searching itself is left to
 * the OnFind callback. The public constructor passes a caption to the protected one, which creates
 * the controls and leaves fields_ and buttons_ open for a derived dialog to extend. A click on the
 * find button calls OnFind, whose owner then reads the text and the options through the getters.
 */
#include "commands/find_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "commands/search_texts.h"
#include "ui/exception_guard.h"
#include "ui/frame_position.h"

TFindDialog::TFindDialog(QWidget* parent) : TFindDialog(parent, search_texts::kFindCaption) {
    // Set here and not in the shared constructor, so a derived dialog has to name itself.
    setObjectName(QStringLiteral("FindDialog1"));
}

TFindDialog::TFindDialog(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(false);
    // The customize hint turns off the default title bar buttons, so just the title and the close
    // button that are listed remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    FindEdit = new QLineEdit(this);
    FindEdit->setMaxLength(kMaxFindText);
    auto* find_label = new QLabel(search_texts::kFindWhat, this);
    find_label->setBuddy(FindEdit);
    fields_ = new QGridLayout;
    fields_->addWidget(find_label, 0, 0);
    fields_->addWidget(FindEdit, 0, 1);

    WholeWordBox = new QCheckBox(search_texts::kWholeWord, this);
    MatchCaseBox = new QCheckBox(search_texts::kMatchCase, this);
    RegexBox = new QCheckBox(search_texts::kRegex, this);
    YoBox = new QCheckBox(search_texts::kYoEqualsYe, this);
    DirectionBox = new QGroupBox(search_texts::kDirection, this);
    UpButton = new QRadioButton(search_texts::kUp, DirectionBox);
    DownButton = new QRadioButton(search_texts::kDown, DirectionBox);
    // Radio buttons with one parent exclude each other, so one of the two is checked from the
    // start and Down() being false means up.
    DownButton->setChecked(true);
    auto* direction = new QHBoxLayout(DirectionBox);
    direction->addWidget(UpButton);
    direction->addWidget(DownButton);
    auto* boxes = new QVBoxLayout;
    boxes->addStretch();
    boxes->addWidget(WholeWordBox);
    boxes->addWidget(MatchCaseBox);
    boxes->addWidget(RegexBox);
    boxes->addWidget(YoBox);
    auto* options = new QHBoxLayout;
    options->addLayout(boxes);
    options->addWidget(DirectionBox);

    FindNextButton = new QPushButton(search_texts::kFindNext, this);
    FindNextButton->setDefault(true);
    CancelButton = new QPushButton(search_texts::kCancel, this);
    buttons_ = new QVBoxLayout;
    buttons_->addWidget(FindNextButton);
    buttons_->addWidget(CancelButton);
    buttons_->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(fields_);
    left->addLayout(options);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons_);
    // The dialog keeps to the size its layout asks for, so it shrinks when HideWordAndDirection
    // hides controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OnFind is looked up at each click, so it may be set or replaced after construction; while it
    // is empty the button does nothing.
    connect(FindNextButton, &QPushButton::clicked, this, [this] {
        if (OnFind) {
            RunGuarded(OnFind);
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const {
    return FindEdit->text();
}

void TFindDialog::SetFindText(const QString& text) {
    FindEdit->setText(text.left(kMaxFindText));
}

bool TFindDialog::MatchCase() const {
    return MatchCaseBox->isChecked();
}

bool TFindDialog::WholeWord() const {
    return WholeWordBox->isChecked();
}

bool TFindDialog::Regex() const {
    return RegexBox->isChecked();
}

bool TFindDialog::YoEqualsYe() const {
    return YoBox->isChecked();
}

bool TFindDialog::Down() const {
    return DownButton->isChecked();
}

void TFindDialog::SetPosition(const QPoint& top_left) {
    PlaceFrame(*this, top_left);
}

// Hiding leaves the states alone: WholeWord() and Down() go on returning what was last checked.
void TFindDialog::HideWordAndDirection() {
    WholeWordBox->hide();
    DirectionBox->hide();
}

void TFindDialog::Execute() {
    show();
    // show() does nothing for a dialog that is already visible, so raising and activating bring it
    // forward. The old text is then selected for typing to replace it.
    raise();
    activateWindow();
    FindEdit->setFocus(Qt::OtherFocusReason);
    FindEdit->selectAll();
}

void TFindDialog::CloseDialog() {
    close();
}
