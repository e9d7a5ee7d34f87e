#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

#include "ui/transparency.h"
#include "ui/window_parts.h"

class QPushButton;

// The program's small modal dialogs: a fixed client area, a border with the system menu alone,
// always on top, centred on the main window, with a transparency switch and level of their own
// (level 220 until the options dialog sets it). They live for the whole run, so what was typed
// stays.
class TToolDialog : public QDialog {
    Q_OBJECT

public:
    TToolDialog(const WindowParts& window, const QString& caption, const QSize& client_size);

    QPushButton* Button1 = nullptr;  // the default button: "OK" ("Закрыть" in the options)
    QPushButton* Button2 = nullptr;  // "Отмена" ("Выбор..." in the options)

    bool AlphaBlend() const { return transparency_.On(); }
    int AlphaBlendValue() const { return transparency_.Level(); }
    void SetAlphaBlend(bool on) { transparency_.SetOn(on); }
    void SetAlphaBlendValue(int level) { transparency_.SetLevel(level); }

protected:
    void showEvent(QShowEvent* event) override;
    // Runs each time the dialog opens: the "FX" dialogs are transparent when the main window is.
    virtual void FormShow();
    const WindowParts& Window() const { return window_; }
    // Two labelled fields above the OK and Cancel buttons; OK runs `on_ok`, Cancel closes.
    void LayOut(const QString& first_label, QWidget* first, const QString& second_label,
                QWidget* second, std::function<void()> on_ok);

private:
    WindowParts window_;
    TTransparency transparency_{*this, 220};
};
