#include "commands/ots_dialog.h"

#include "commands/tool_dialog.h"

TOTS::TOTS(QWidget* main_window) : QDialog(main_window) {
    setObjectName(QStringLiteral("OTS"));
    SetUpToolDialog(this, QStringLiteral("Отступ..."), QSize(272, 125));
}
