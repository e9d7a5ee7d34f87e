#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;

// Every modal question the main window asks goes through this interface: the program shows Qt's
// dialogs, tests answer from a script.
enum class MessageIcon { Information, Question, Warning, Error };
// SaveSelectCancel: "Сохранить с \"?\"" answers Yes, "Выделить первый" No, "Отмена" Cancel.
enum class MessageButtons { Ok, YesNoCancel, SaveSelectCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// The state of one of the window's file dialogs, kept between showings: the file name and the
// filter last chosen are offered again.
struct FileDialogState {
    // An open-picture dialog shows the picture under the cursor beside the file list.
    enum class Kind { Open, Save, OpenPicture };

    struct Filter {
        QString label;
        QStringList patterns;  // "*.txt"
    };

    Kind kind = Kind::Open;
    QString title;
    QList<Filter> filters;
    int filter_index = 1;  // 1-based, as the dialog reports it
    QString file_name;
};

// The dialog that picks a program to start. Its first filter lists the programs of a directory,
// the second every file; the program last chosen is offered again.
struct ProgramDialogState {
    QString title;
    QString programs_filter;
    QString all_files_filter;
    QString directory;  // where the dialog opens while nothing has been chosen
    QString file_name;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer Message(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons) = 0;
    // A box whose buttons say what they do; returns the index of the one pressed. Enter presses
    // the first, Escape and the close box the last.
    virtual int Choose(const QString& text, const QString& caption, MessageIcon icon,
                       const QStringList& buttons) = 0;
    // Shows the dialog; on confirmation stores the chosen path and filter and returns true.
    virtual bool Execute(FileDialogState& dialog) = 0;
    // The font dialog with its effects (underline, strike-out, colour); on confirmation stores
    // the chosen font and colour and returns true.
    virtual bool ChooseFont(QFont& font, QColor& color) = 0;
    // The colour dialog, offering `color`; on confirmation stores the chosen one and returns true.
    virtual bool ChooseColor(QColor& color) = 0;
    // The one-line input dialog; nothing when cancelled. A secret is typed in a field that
    // does not show it.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                             bool secret) = 0;

    // The print dialog over `printer`; on confirmation the printer holds what the user chose.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // The print preview over `printer`, whose pages `paint` draws on the printer it is handed
    // whenever the preview needs them; they can be printed from there.
    virtual void PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The program dialog; on confirmation stores the chosen path and returns true.
    virtual bool ChooseProgram(ProgramDialogState& dialog) = 0;
};
