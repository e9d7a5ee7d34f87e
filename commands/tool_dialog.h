#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class QPushButton;
class TForm1;

// The small modal dialogs of the "FX" menu: a fixed client area, a border with the system menu
// alone, always on top, centred on the main window, and translucent at their own level whenever
// the main window is transparent. They live for the whole run, so what was typed stays.
class TToolDialog : public QDialog {
    Q_OBJECT

public:
    TToolDialog(TForm1* form, const QString& caption, const QSize& client_size);

    QPushButton* Button1 = nullptr;  // "OK", the default button
    QPushButton* Button2 = nullptr;  // "Отмена"

protected:
    void showEvent(QShowEvent* event) override;
    TForm1& Form() { return *form_; }
    // Two labelled fields above the OK and Cancel buttons; OK runs `on_ok`, Cancel closes.
    void LayOut(const QString& first_label, QWidget* first, const QString& second_label,
                QWidget* second, std::function<void()> on_ok);

private:
    TForm1* form_;
};
