#include "commands/tool_dialog.h"

void SetUpToolDialog(QDialog* dialog, const QString& caption, const QSize& client_size) {
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(client_size);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
    dialog->setWindowOpacity(220 / 255.0);
    dialog->setModal(true);
}
