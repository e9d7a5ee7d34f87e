#include "options/options_dialog.h"

TOPT::TOPT(TForm1* form)
    : TToolDialog(form, QStringLiteral("Настройка программы..."), QSize(537, 289)) {
    setObjectName(QStringLiteral("OPT"));
}
