#pragma once

#include "commands/tool_dialog.h"

// The options dialog: transparency, bars, editor colour and file associations.
class TOPT : public TToolDialog {
    Q_OBJECT

public:
    explicit TOPT(TForm1* form);
};
