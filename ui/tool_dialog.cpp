#include "ui/tool_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "app/main_window.h"
#include "ui/exception_guard.h"
#include "ui/frame_position.h"
#include "ui/qt_dialogs.h"

TToolDialog::TToolDialog(TForm1* form, const QString& caption, const QSize& client_size)
    : QDialog(form), form_(form) {
    setWindowTitle(caption);
    // The designed width cut the enclose dialog's caption to "Заключ…року в...".
    setFixedSize(std::max(client_size.width(), CaptionWidth(*this, caption)), client_size.height());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
}

void TToolDialog::SetAlphaBlend(bool on) {
    alpha_blend_ = on;
    setWindowOpacity(alpha_blend_ ? alpha_blend_value_ / 255.0 : 1.0);
}

void TToolDialog::SetAlphaBlendValue(int level) {
    alpha_blend_value_ = level & 0xFF;
    SetAlphaBlend(alpha_blend_);
}

void TToolDialog::showEvent(QShowEvent* event) {
    RunGuarded([this] { FormShow(); });
    PlaceFrame(*this, form_->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TToolDialog::FormShow() {
    SetAlphaBlend(form_->AlphaBlend());
}

void TToolDialog::LayOut(const QString& first_label, QWidget* first, const QString& second_label,
                         QWidget* second, std::function<void()> on_ok) {
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);
    auto* fields = new QFormLayout;
    fields->addRow(first_label, first);
    fields->addRow(second_label, second);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this,
            [on_ok = std::move(on_ok)] { RunGuarded(on_ok); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}
