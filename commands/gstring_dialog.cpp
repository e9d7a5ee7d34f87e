#include "commands/gstring_dialog.h"

#include "commands/tool_dialog.h"

TGString::TGString(QWidget* main_window) : QDialog(main_window) {
    setObjectName(QStringLiteral("GString"));
    SetUpToolDialog(this, QStringLiteral("Заключить сроку в..."), QSize(225, 127));
}
