#pragma once

#include <QDialog>

// The options dialog: transparency, bars, editor colour and file associations.
class TOPT : public QDialog {
    Q_OBJECT

  public:
    explicit TOPT(QWidget* main_window);
};
