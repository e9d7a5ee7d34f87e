#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/window_parts.h"

// The two commands that hand a page to the desktop: the browser preview of the document and
// the user's manual.
class TBrowserPreview {
public:
    using ShellOpen = std::function<void(const QString& path)>;

    // `data_dirs`: where the installed program's own files lie, searched after ProgramDir.
    // `shell_open`: how a file is handed to the desktop; null for the platform's own way.
    TBrowserPreview(const WindowParts& window, QStringList data_dirs, ShellOpen shell_open);

    void Connect();

    void BrShowClick();
    void HelpClick();

private:
    WindowParts window_;
    QStringList data_dirs_;
    ShellOpen shell_open_;
};
