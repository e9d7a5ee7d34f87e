#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

// Every modal question the main window asks goes through this interface: the program shows Qt's
// dialogs, tests answer from a script.
enum class MessageIcon { Information, Question, Warning, Error };
enum class MessageButtons { Ok, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// The state of one of the window's file dialogs, kept between showings: the file name and the
// filter last chosen are offered again.
struct FileDialogState {
    enum class Kind { Open, Save };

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

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer Message(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons) = 0;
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
};
