#pragma once

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "transform/file_format.h"
#include "ui/window_parts.h"

class QAction;
class QMenu;
class TDocuments;
struct DocumentFile;

// The document's file format as the user sees and chooses it: the status panel, the "Кодировка"
// submenu (reopen in an encoding, save in one, line breaks) and the box before a save that would
// lose characters.
class TFormatCommands {
public:
    // Fills the submenu and hands it to the status panel. `documents` reads and saves the file
    // again; `show_caret` shows the caret's place after a reload.
    TFormatCommands(const WindowParts& window, TDocuments& documents,
                    std::function<void()> show_caret);

    // A file just loaded into the editor: its format becomes the document's, and the status bar
    // says why when the file was taken as it is.
    void Loaded(const DocumentFile& file);
    // Before `text` (which starts at `offset` of the document) is saved in the document's
    // encoding: when the encoding lacks some of its characters, asks whether to save them as "?"
    // (returns), to select the first of them or to cancel (both throw CommandCancelled).
    void ConfirmEncodable(std::string_view text, int offset);
    // The same for the whole document.
    void ConfirmEncodable();

    void ReopenIn(transform::Encoding encoding);
    void SaveIn(transform::Encoding encoding);
    void SetByteOrderMark(bool on);
    void SetLineBreaks(transform::LineBreaks breaks);

    // The text of the status panel for a format.
    static QString PanelText(const transform::FileFormat& format, bool mixed_breaks,
                             bool taken_as_is);

private:
    void ShowFormat();
    void ChangeFormat(const transform::FileFormat& format);
    void AskAboutUnencodable(const transform::UnencodableFinder& found, std::size_t first_line,
                             int offset);

    WindowParts window_;
    TDocuments& documents_;
    std::function<void()> show_caret_;
    QMenu* reopen_menu_ = nullptr;
    // In the order of the core's lists of encodings and breaks.
    std::vector<QAction*> save_in_;
    QAction* mark_ = nullptr;
    std::vector<QAction*> breaks_;
};
