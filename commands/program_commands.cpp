#include "commands/program_commands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <string>

#include "commands/view_texts.h"
#include "editor/rich_edit.h"
#include "platform/process_start.h"
#include "ui/action_manager.h"
#include "ui/dialogs.h"
#include "ui/file_io.h"

namespace {

// The desktop's character maps, in the order they are tried, and its clipboard viewer.
const QStringList kCharacterMaps = {QStringLiteral("gucharmap"), QStringLiteral("kcharselect")};
const QStringList kClipboardViewers = {QStringLiteral("xclipboard")};

}  // namespace

TProgramCommands::TProgramCommands(const WindowParts& window, platform::ProgramLauncher& programs)
    : window_(window), programs_(programs) {
    OpenDialog2.title = view_texts::kProgramDialogTitle;
    OpenDialog2.programs_filter = view_texts::kProgramsFilter;
    OpenDialog2.all_files_filter = view_texts::kAllFilesFilter;
    OpenDialog2.directory = platform::SystemProgramDir();
}

void TProgramCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("Charac", [this] { CharacExecute(); });
    actions.Connect("Buffer", [this] { BufferExecute(); });
    actions.Connect("NewWindow", [this] { NewWindowExecute(); });
    actions.Connect("OpenIn", [this] { OpenInFile1Click(); });
}

// A program that is missing or does not start goes unreported, as the commands promise nothing.
void TProgramCommands::StartFirstFound(const QStringList& names) {
    const QString program = programs_.FindProgram(names);
    if (!program.isEmpty()) {
        programs_.Start(program, {});
    }
}

void TProgramCommands::CharacExecute() {
    StartFirstFound(kCharacterMaps);
}

void TProgramCommands::BufferExecute() {
    StartFirstFound(kClipboardViewers);
}

void TProgramCommands::NewWindowExecute() {
    programs_.Start(QCoreApplication::applicationFilePath(), {});
}

void TProgramCommands::OpenInFile1Click() {
    TRichEdit& memo = window_.editor;
    const QString temporary =
        QFileInfo(window_.program_dir + view_texts::kTemporaryFile).absoluteFilePath();
    const std::string selection = memo.SelText();
    // A selection is written before the question, so it is there even when the user cancels;
    // the whole document only once a program has been chosen.
    if (!selection.empty()) {
        WritePrivateFile(temporary, TRichEditStrings::AsFileText(selection));
        if (!window_.dialogs.ChooseProgram(OpenDialog2)) {
            return;
        }
    } else {
        if (!window_.dialogs.ChooseProgram(OpenDialog2)) {
            return;
        }
        WritePrivateFile(temporary, memo.Lines().SaveToStream());
    }
    programs_.Start(OpenDialog2.file_name, {temporary});
}
