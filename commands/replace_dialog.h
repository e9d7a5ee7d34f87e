#pragma once

#include "commands/find_dialog.h"

// The modeless replace dialog: the find dialog with a replace text and the buttons "Заменить"
// and "Заменить все"; whole word and the direction are offered.
class TReplaceDialog : public TFindDialog {
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget* parent);

    QString ReplaceText() const;

    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

    QLineEdit* ReplaceEdit = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* ReplaceAllButton = nullptr;
};
