#pragma once

#include <QDialog>

// The enclose dialog: the texts to put before and after the selection.
class TGString : public QDialog {
    Q_OBJECT

  public:
    explicit TGString(QWidget* main_window);
};
