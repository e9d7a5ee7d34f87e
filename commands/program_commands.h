#pragma once

#include "ui/dialogs.h"
#include "ui/window_parts.h"

namespace platform {
class ProgramLauncher;
}

// Commands that hand work to other programs: the character map, the clipboard viewer, a second
// editor window, and the document or its selection opened in a program the user picks.
class TProgramCommands {
public:
    TProgramCommands(const WindowParts& window, platform::ProgramLauncher& programs);

    void Connect();

    void CharacExecute();
    void BufferExecute();
    void NewWindowExecute();
    void OpenInFile1Click();

    // The program dialog, kept between uses.
    ProgramDialogState OpenDialog2;

private:
    void StartFirstFound(const QStringList& names);

    WindowParts window_;
    platform::ProgramLauncher& programs_;
};
