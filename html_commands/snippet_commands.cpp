/*
 * Connects the rows of the snippet table to menu actions and puts the composed text in place of
 * the editor's selection. Fixed and wrapping rows are composed at once, while a picture or a sound
 * first asks for a file and passes its path to the same composing step. The page template is read
 * from the program directory when its file is there, and otherwise comes from the table.
 */
#include "html_commands/snippet_commands.h"

#include <QString>

#include "editor/rich_edit.h"
#include "html/snippets.h"
#include "platform/file_attributes.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/file_io.h"

namespace {

const QString kTemplateName = QStringLiteral("Def.html");

// The result of the search is dereferenced untested, so the action must be one the table holds.
const snippets::Snippet& Row(std::string_view action) {
    return *snippets::Find(action);
}

}  // namespace

THtmlSnippets::THtmlSnippets(const WindowParts& window) : window_(window) {
    OPP1.kind = FileDialogState::Kind::OpenPicture;
    OPP1.title = QStringLiteral("Выбор файла рисунка...");
    OPP1.filters = {
        {QStringLiteral("BMP (*.bmp)"), {"*.bmp"}},
        {QStringLiteral("Все файлы (*.*)"), {"*"}},
    };
    OPWav1.kind = FileDialogState::Kind::Open;
    OPWav1.title = QStringLiteral("Выбор звукового файла...");
    OPWav1.filters = {{QStringLiteral("WAV (*.wav)"), {"*.wav"}}};
}

void THtmlSnippets::Connect() {
    TActionManager& actions = window_.actions;
    for (const snippets::Snippet& snippet : snippets::All()) {
        switch (snippet.kind) {
            case snippets::Kind::Wrap:
            case snippets::Kind::Fixed:
                // The row is captured by reference: the table's rows must live as long as the
                // connected action.
                actions.Connect(snippet.action, [this, &snippet] { Insert(snippet); });
                break;
            case snippets::Kind::Picture:
                actions.Connect(snippet.action, [this] { RisPasClick(); });
                break;
            case snippets::Kind::Sound:
                actions.Connect(snippet.action, [this] { FonMusClick(); });
                break;
            case snippets::Kind::Template:
                actions.Connect(snippet.action, [this] { HTMLAutoWRITEExecute(); });
                break;
        }
    }
}

void THtmlSnippets::Insert(const snippets::Snippet& snippet) {
    window_.editor.SetSelText(snippets::Compose(snippet, window_.editor.SelText()));
}

void THtmlSnippets::InsertFile(const char* action, FileDialogState& dialog) {
    // A cancelled dialog leaves the selection as it was.
    if (!window_.dialogs.Execute(dialog)) {
        return;
    }
    // The path goes in as the dialog gives it: the page refers to the file where it lies.
    window_.editor.SetSelText(snippets::Compose(Row(action), ToAnsi(dialog.file_name)));
}

void THtmlSnippets::RisPasClick() {
    InsertFile("InsBMP", OPP1);
}

void THtmlSnippets::FonMusClick() {
    InsertFile("InsMusic", OPWav1);
}

void THtmlSnippets::HTMLAutoWRITEExecute() {
    // The name is joined without a separator, so program_dir must end in one. The file is looked
    // for at each use, not once at start-up.
    const QString path = window_.program_dir + kTemplateName;
    if (platform::FileExists(path)) {
        window_.editor.SetSelText(snippets::TemplateText(ReadWholeFile(path)));
        return;
    }
    Insert(Row("HTMLAutoWRITE"));
}
