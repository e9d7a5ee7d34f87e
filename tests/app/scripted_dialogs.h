#pragma once

#include <QList>
#include <QPrinter>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "ui/dialogs.h"

// Answers the main window's questions from a script and records what was asked.
class ScriptedDialogs : public Dialogs {
public:
    struct Asked {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };

    // Answers for message boxes with a choice; boxes with only OK need none.
    std::deque<MessageAnswer> answers;
    // Paths for file dialogs, in order; an empty path cancels the dialog.
    std::deque<QString> files;
    QList<Asked> asked;
    QList<QString> file_dialog_titles;
    // Every file dialog shown, as it was when shown.
    QList<FileDialogState> file_dialogs;

    MessageAnswer Message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override {
        asked.append({text, caption, icon, buttons});
        if (buttons == MessageButtons::Ok) {
            return MessageAnswer::Ok;
        }
        if (answers.empty()) {
            throw std::logic_error("unscripted question: " + text.toStdString());
        }
        if (while_asking) {
            std::exchange(while_asking, nullptr)();
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Answers for boxes whose buttons say what they do, by the button's text.
    std::deque<QString> choices;
    struct Chosen {
        QString text;
        QStringList buttons;
    };
    QList<Chosen> chose_among;
    // Runs when a question is about to be answered, as if something happened while it was shown.
    std::function<void()> while_asking;

    int Choose(const QString& text, const QString& caption, MessageIcon icon,
               const QStringList& buttons) override {
        Q_UNUSED(caption);
        Q_UNUSED(icon);
        chose_among.append({text, buttons});
        if (choices.empty()) {
            throw std::logic_error("unscripted question: " + text.toStdString());
        }
        const qsizetype index = buttons.indexOf(choices.front());
        if (index < 0) {
            throw std::logic_error("no button " + choices.front().toStdString());
        }
        choices.pop_front();
        return static_cast<int>(index);
    }

    bool Execute(FileDialogState& dialog) override {
        file_dialog_titles.append(dialog.title);
        file_dialogs.append(dialog);
        if (files.empty()) {
            throw std::logic_error("unscripted file dialog: " + dialog.title.toStdString());
        }
        const QString path = files.front();
        files.pop_front();
        if (path.isEmpty()) {
            return false;
        }
        dialog.file_name = path;
        return true;
    }

    // Answers for the font dialog; nothing cancels.
    std::deque<std::optional<std::pair<QFont, QColor>>> fonts;
    QList<QFont> fonts_offered;

    bool ChooseFont(QFont& font, QColor& color) override {
        fonts_offered.append(font);
        if (fonts.empty()) {
            throw std::logic_error("unscripted font dialog");
        }
        const auto answer = fonts.front();
        fonts.pop_front();
        if (!answer) {
            return false;
        }
        font = answer->first;
        color = answer->second;
        return true;
    }

    // Answers for the colour dialog; nothing cancels.
    std::deque<std::optional<QColor>> colors;
    QList<QColor> colors_offered;

    bool ChooseColor(QColor& color) override {
        colors_offered.append(color);
        if (colors.empty()) {
            throw std::logic_error("unscripted colour dialog");
        }
        const auto answer = colors.front();
        colors.pop_front();
        if (!answer) {
            return false;
        }
        color = *answer;
        return true;
    }

    // Answers for input dialogs; nothing cancels.
    std::deque<std::optional<QString>> inputs;
    struct Input {
        QString caption;
        QString prompt;
        bool secret;
    };
    QList<Input> input_requests;

    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     bool secret) override {
        input_requests.append({caption, prompt, secret});
        if (inputs.empty()) {
            throw std::logic_error("unscripted input: " + prompt.toStdString());
        }
        const auto answer = inputs.front();
        inputs.pop_front();
        return answer;
    }

    // Print dialogs: each answer sets up the printer as the user would and confirms, or cancels
    // by returning false.
    std::deque<std::function<bool(QPrinter&)>> printers;
    int print_dialogs = 0;

    bool ChoosePrinter(QPrinter& printer) override {
        ++print_dialogs;
        if (printers.empty()) {
            throw std::logic_error("unscripted print dialog");
        }
        const auto answer = printers.front();
        printers.pop_front();
        return answer(printer);
    }

    // Print previews: their pages are drawn into this PDF file.
    QString preview_pdf;
    int print_previews = 0;
    void PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override {
        ++print_previews;
        if (preview_pdf.isEmpty()) {
            throw std::logic_error("unscripted print preview");
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(preview_pdf);
        paint(printer);
    }

    // Program dialogs: the paths chosen, in order; an empty path cancels.
    std::deque<QString> programs;
    QList<ProgramDialogState> program_dialogs;

    bool ChooseProgram(ProgramDialogState& dialog) override {
        program_dialogs.append(dialog);
        if (programs.empty()) {
            throw std::logic_error("unscripted program dialog");
        }
        const QString path = programs.front();
        programs.pop_front();
        if (path.isEmpty()) {
            return false;
        }
        dialog.file_name = path;
        return true;
    }

    QStringList Captions() const {
        QStringList captions;
        for (const Asked& a : asked) {
            captions.append(a.caption);
        }
        return captions;
    }
};
