#pragma once

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "commands/date_stamps.h"
#include "manual_timers.h"
#include "platform/process_start.h"
#include "scripted_dialogs.h"
#include "ui/action_manager.h"
#include "ui/exception_guard.h"

// The items of the recent-documents submenu as it is shown: it takes them in when it opens.
inline QList<QAction*> ShownRecentMenu(TForm1& form) {
    QMenu* menu = form.ActionManager1->RecentMenu();
    emit menu->aboutToShow();
    return menu->actions();
}

// Runs a command of the action table as its menu item or key does.
inline void Trigger(TForm1& form, const char* id) {
    form.ActionManager1->Action(id)->trigger();
}

// The visible items of the recent-documents submenu, top to bottom.
inline QStringList RecentItems(TForm1& form) {
    QStringList items;
    for (QAction* action : ShownRecentMenu(form)) {
        if (action->isVisible()) {
            items.append(action->text());
        }
    }
    return items;
}

// Other programs as a test sees them: the names it says are installed are found in /usr/bin,
// and what would be started is recorded instead.
struct RecordedPrograms : platform::ProgramLauncher {
    struct Started {
        QString program;
        QStringList arguments;
    };
    QStringList installed;
    QList<Started> started;

    QString FindProgram(const QStringList& names) const override {
        for (const QString& name : names) {
            if (installed.contains(name)) {
                return "/usr/bin/" + name;
            }
        }
        return {};
    }
    bool Start(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
};

// A main window over a temporary program directory, with scripted dialogs.
struct AppFixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordedPrograms programs;
    // The status bar's messages and the automatic scrolling wait for this time, moved by hand.
    ManualTimers timers;
    std::unique_ptr<TForm1> form;
    const Clock* clock = nullptr;
    // Pages handed to the desktop: tests see what would open, and no browser starts.
    QStringList opened;
    // Where the installed program's files would lie; none unless a test gives some.
    QStringList data_dirs;
    // Where the spelling dictionaries are looked for; empty: the system's.
    QStringList dictionary_dirs;
    // The command-line file as read ahead, as the program's start reads it; null: none.
    TFileReadAhead* read_ahead = nullptr;

    QString Path(const QString& name) const { return dir.path() + '/' + name; }

    void Write(const QString& name, const std::string& bytes) const {
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string Read(const QString& name) const {
        QFile file(Path(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return "<missing>";
        }
        return file.readAll().toStdString();
    }

    TForm1& Start(const QString& command_line_file = QString()) {
        StartOptions options;
        options.program_dir = dir.path() + '/';
        options.command_line_file = command_line_file;
        options.dialogs = &dialogs;
        options.clock = clock;
        options.programs = &programs;
        options.timers = &timers;
        options.data_dirs = data_dirs;
        options.dictionary_dirs = dictionary_dirs;
        options.open_with_shell = [this](const QString& path) { opened.append(path); };
        options.user_data_dir = DataDir();
        options.read_ahead = read_ahead;
        form = std::make_unique<TForm1>(options);
        return *form;
    }

    // The user's data directory, apart from the program's: the recovery of unsaved text and
    // the plug-in record.
    QTemporaryDir data;
    QString DataDir() const { return data.path(); }

    // The same with Qt's own message boxes and file dialogs, as the program shows them.
    TForm1& StartWithQtDialogs() {
        StartOptions options;
        options.program_dir = dir.path() + '/';
        options.programs = &programs;
        options.timers = &timers;
        options.open_with_shell = [this](const QString& path) { opened.append(path); };
        form = std::make_unique<TForm1>(options);
        return *form;
    }

    // What the program does when it ends: close (with its query), then the destroy handler.
    // Returns whether the window agreed to close.
    bool Close() {
        const bool closed = form->close();
        if (closed) {
            RunGuarded([&] { form->FormDestroy(); });
        }
        return closed;
    }
};
