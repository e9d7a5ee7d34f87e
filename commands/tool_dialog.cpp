/*
 * Gives the small tool dialogs their fixed size and window flags, and fits their opacity and
 * position to the main window at each show.
 */
#include "commands/tool_dialog.h"

#include "app/main_window.h"

namespace {

constexpr double kTranslucentLevel = 220 / 255.0;

}  // namespace

TToolDialog::TToolDialog(TForm1* form, const QString& caption, const QSize& client_size)
    : QDialog(form), form_(form) {
    setWindowTitle(caption);
    setFixedSize(client_size);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
}

void TToolDialog::showEvent(QShowEvent* event) {
    // Done here and not in the constructor, as the main window may have moved or changed its
    // transparency since the last show.
    setWindowOpacity(form_->AlphaBlend() ? kTranslucentLevel : 1.0);
    move(form_->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
