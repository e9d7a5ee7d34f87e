#pragma once

#include "ui/dialogs.h"

class QString;
class QWidget;

// How wide a window must be for its title bar to show the caption whole: the caption in the bold
// that title bars are commonly drawn in, beside the window's icon and its three buttons.
int CaptionWidth(const QWidget& window, const QString& caption);

// Qt's message boxes and file dialogs, parented to the main window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    MessageAnswer Message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    int Choose(const QString& text, const QString& caption, MessageIcon icon,
               const QStringList& buttons) override;
    bool Execute(FileDialogState& dialog) override;
    bool ChooseColor(QColor& color) override;
    bool ChooseFont(QFont& font, QColor& color) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     bool secret) override;

    bool ChoosePrinter(QPrinter& printer) override;
    void PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    bool ChooseProgram(ProgramDialogState& dialog) override;

private:
    // The window a question belongs to: the open modal dialog (the options dialog stays on top,
    // so a box of the main window could open behind it), else the main window.
    QWidget* Owner() const;

    QWidget* parent_;
};
