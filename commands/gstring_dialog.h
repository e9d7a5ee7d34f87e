#pragma once

#include "ui/tool_dialog.h"

class QLineEdit;

// The enclose dialog: the texts to put before and after the selection.
class TGString : public TToolDialog {
    Q_OBJECT

public:
    explicit TGString(const WindowParts& window);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;

    void Button1Click();
};
