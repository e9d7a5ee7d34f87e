#include "html_commands/preview_commands.h"

#include <utility>

#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "platform/shell_open.h"
#include "ui/action_manager.h"
#include "ui/dialogs.h"
#include "ui/document_state.h"
#include "ui/file_io.h"
#include "ui/program_dir.h"
#include "ui/texts.h"

namespace {

const QString kPreviewName = QStringLiteral("TEMP.html");
const QString kHelpName = QStringLiteral("ORVHelp.html");
const QString kHelpMissing = QStringLiteral("Файл руководства \"ORVHelp.html\" не найден");

}  // namespace

TBrowserPreview::TBrowserPreview(const WindowParts& window, QStringList data_dirs,
                                 ShellOpen shell_open)
    : window_(window), data_dirs_(std::move(data_dirs)), shell_open_(std::move(shell_open)) {
    if (!shell_open_) {
        shell_open_ = platform::OpenWithShell;
    }
}

void TBrowserPreview::Connect() {
    window_.actions.Connect("Browserr", [this] { BrShowClick(); });
    window_.actions.Connect("Helper", [this] { HelpClick(); });
}

void TBrowserPreview::BrShowClick() {
    // A saved document is shown as saved; one without a file goes through a page of its own,
    // written before anything is opened so that a failed write opens nothing.
    if (!window_.document.FileName().isEmpty()) {
        shell_open_(window_.document.FileName());
        return;
    }
    const QString path = window_.program_dir + kPreviewName;
    // The page holds the user's text: it is the user's alone.
    platform::WriteOptions options;
    options.private_file = true;
    WriteDocumentFile(path, window_.editor, window_.document.Format(), options);
    shell_open_(path);
}

void TBrowserPreview::HelpClick() {
    const QString path = FindShippedFile(kHelpName, window_.program_dir, data_dirs_);
    if (path.isEmpty()) {
        window_.dialogs.Message(kHelpMissing, texts::kMessageCaption, MessageIcon::Error,
                                MessageButtons::Ok);
        return;
    }
    shell_open_(path);
}
