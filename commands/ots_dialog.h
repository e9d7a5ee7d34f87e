#pragma once

#include <QSpinBox>

#include "ui/tool_dialog.h"

// A spin field without bounds that takes three characters; text that is no integer reads as 0.
class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent);
    int Value() const;
    QString Text() const;
    void SetText(const QString& text);
};

// The indent dialog: the left and top edges of the text inside the editor.
class TOTS : public TToolDialog {
    Q_OBJECT

public:
    explicit TOTS(const WindowParts& window);

    TSpinEdit* SP1 = nullptr;
    TSpinEdit* SP2 = nullptr;

    void Button1Click();
};
