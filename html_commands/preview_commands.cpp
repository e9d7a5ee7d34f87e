#include "html_commands/preview_commands.h"

#include <utility>

#include "app/main_window.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "platform/shell_open.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/file_io.h"
#include "ui/program_dir.h"
#include "ui/texts.h"

namespace {

const QString kPreviewName = QStringLiteral("TEMP.html");
const QString kHelpName = QStringLiteral("ORVHelp.html");
const QString kHelpMissing = QStringLiteral("Файл руководства \"ORVHelp.html\" не найден");

}  // namespace

TBrowserPreview::TBrowserPreview(TForm1& form, QStringList data_dirs, ShellOpen shell_open)
    : form_(form), data_dirs_(std::move(data_dirs)), shell_open_(std::move(shell_open)) {
    if (!shell_open_) {
        shell_open_ = platform::OpenWithShell;
    }
}

void TBrowserPreview::Connect() {
    form_.ActionManager1->Connect("Browserr", [this] { BrShowClick(); });
    form_.ActionManager1->Connect("Helper", [this] { HelpClick(); });
}

void TBrowserPreview::BrShowClick() {
    // A saved document is shown as saved; one without a file goes through a page of its own,
    // written before anything is opened so that a failed write opens nothing.
    if (!form_.Document().FileName().isEmpty()) {
        shell_open_(form_.Document().FileName());
        return;
    }
    const QString path = form_.ProgramDir + kPreviewName;
    // The page holds the user's text: it is the user's alone.
    platform::WriteOptions options;
    options.private_file = true;
    WriteDocumentFile(path, *form_.Memo1, form_.Document().Format(), options);
    shell_open_(path);
}

void TBrowserPreview::HelpClick() {
    const QString path = FindShippedFile(kHelpName, form_.ProgramDir, data_dirs_);
    if (path.isEmpty()) {
        form_.Ask().Message(kHelpMissing, texts::kMessageCaption, MessageIcon::Error,
                            MessageButtons::Ok);
        return;
    }
    shell_open_(path);
}
