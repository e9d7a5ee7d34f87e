/*
 * Gives the small dialogs their shared frame, placement and two-field form. The constructor fixes
 * size and window flags; a derived dialog can then call LayOut to fill the client area. Each
 * opening runs FormShow before the dialog is placed.
 */
#include "ui/tool_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "ui/exception_guard.h"
#include "ui/frame_position.h"
#include "ui/qt_dialogs.h"
#include "ui/transparency.h"

TToolDialog::TToolDialog(const WindowParts& window, const QString& caption,
                         const QSize& client_size)
    : QDialog(window.window), window_(window) {
    setWindowTitle(caption);
    // The designed width cut the enclose dialog's caption to "Заключ…року в...".
    setFixedSize(std::max(client_size.width(), CaptionWidth(*this, caption)), client_size.height());
    // CustomizeWindowHint turns off the default title bar hints, so only the ones named here
    // apply.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
}

void TToolDialog::showEvent(QShowEvent* event) {
    RunGuarded([this] { FormShow(); });
    // For a main window centred at (500, 400) and a 300x120 dialog, whose rect centre is (149,
    // 59), the position is (351, 341).
    PlaceFrame(*this, window_.window->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TToolDialog::FormShow() {
    // An override that does not call this keeps the dialog's own switch as it was.
    SetAlphaBlend(window_.transparency.On());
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
    // OK does not close the dialog by itself; on_ok must do that, and can leave it open when the
    // input is not accepted.
    connect(Button1, &QPushButton::clicked, this,
            [on_ok = std::move(on_ok)] { RunGuarded(on_ok); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}
