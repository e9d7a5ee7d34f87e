#pragma once

#include "app/dialogs.h"

// Answers every question of the main window with "no" and every dialog with "cancel", so that a
// benchmark runs without a person.
class SilentDialogs : public Dialogs {
public:
    MessageAnswer Message(const QString&, const QString&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Cancel;
    }
    int Choose(const QString&, const QString&, MessageIcon, const QStringList& buttons) override {
        return static_cast<int>(buttons.size()) - 1;
    }
    bool Execute(FileDialogState&) override { return false; }
    bool ChooseFont(QFont&, QColor&) override { return false; }
    bool ChooseColor(QColor&) override { return false; }
    std::optional<QString> InputText(const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    bool ChoosePrinter(QPrinter&) override { return false; }
    bool ChooseProgram(ProgramDialogState&) override { return false; }
};
