#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/main_window.h"
#include "ui/dialogs.h"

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
    void PreviewPrint(QPrinter&, const std::function<void(QPrinter&)>&) override {}
    bool ChooseProgram(ProgramDialogState&) override { return false; }
};

// The main window shown over a temporary program directory, asking nothing.
struct BenchWindow {
    QTemporaryDir program_dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    BenchWindow() {
        StartOptions options;
        options.program_dir = program_dir.path() + '/';
        options.dialogs = &dialogs;
        form = std::make_unique<TForm1>(options);
        form->show();
    }
};
