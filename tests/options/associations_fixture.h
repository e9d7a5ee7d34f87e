#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app_fixture.h"
#include "options/options_dialog.h"
#include "platform/file_associations.h"
#include "ui/action_manager.h"

// Driving the associations page of the options dialog as a user does, each time in a freshly
// started program.

inline const QStringList kExtensions = {"bak", "ini", "txt", "lst", "inf", "pas", "php", "log"};
inline const QString kEntry = QString::fromLatin1(platform::kDesktopEntryId);

inline QString Program() {
    return QCoreApplication::applicationFilePath();
}

// Opens the options dialog, runs `act` on it, and closes it.
inline void WithOptions(TForm1& form, const std::function<void(TOPT&)>& act) {
    QTimer::singleShot(0, form.OPT.Get(), [&form, act] {
        act(*form.OPT.Get());
        form.OPT->Button1->click();
    });
    form.ActionManager1->Action("OPTIONS")->trigger();
}

// The extensions a freshly started program shows checked.
inline QStringList CheckedAtStart() {
    AppFixture app;
    TForm1& form = app.Start();
    QStringList checked;
    WithOptions(form, [&](TOPT& opt) {
        for (const QString& ext : kExtensions) {
            if (opt.ExtensionBox(ext)->isChecked()) {
                checked.append(ext);
            }
        }
    });
    return checked;
}

// Checks exactly `checked` and presses "Применить"; returns the captions of the boxes shown.
inline QStringList Apply(const QStringList& checked) {
    AppFixture app;
    TForm1& form = app.Start();
    WithOptions(form, [&](TOPT& opt) {
        for (const QString& ext : kExtensions) {
            opt.ExtensionBox(ext)->setChecked(checked.contains(ext));
        }
        opt.Button3->click();
    });
    return app.dialogs.Captions();
}
