#include "options/options_dialog.h"

#include "commands/tool_dialog.h"

TOPT::TOPT(QWidget* main_window) : QDialog(main_window) {
    setObjectName(QStringLiteral("OPT"));
    SetUpToolDialog(this, QStringLiteral("Настройка программы..."), QSize(537, 289));
}
