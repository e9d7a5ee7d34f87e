#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class TForm1;

// The small modal dialogs of the "FX" menu: a fixed client area, a border with the system menu
// alone, always on top, centred on the main window, and translucent at their own level whenever
// the main window is transparent. They live for the whole run, so what was typed stays.
class TToolDialog : public QDialog {
    Q_OBJECT

public:
    TToolDialog(TForm1* form, const QString& caption, const QSize& client_size);

protected:
    void showEvent(QShowEvent* event) override;
    TForm1& Form() { return *form_; }

private:
    TForm1* form_;
};
