#pragma once

#include <QDialog>

// The indent dialog: the left and top margins of the text inside the editor.
class TOTS : public QDialog {
    Q_OBJECT

  public:
    explicit TOTS(QWidget* main_window);
};
