#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "ui/dialogs.h"
#include "ui/on_first_use.h"
#include "ui/settings.h"
#include "ui/transparency.h"
#include "ui/window_parts.h"

class QMenu;
class QMenuBar;
class QToolBar;
class TActionManager;
class TDocuments;
class TDocumentState;
class TFileReadAhead;
class TFormatCommands;
class TEditorEvents;
class TRecentList;
class TRichEdit;
class TStatusBar;
class TGString;
class TOTS;
class TOPT;
class TTransformCommands;
class TEditingCommands;
class THtmlHighlighting;
class TPluginHost;
class TRepairCommands;
class TFindDialog;
class TReplaceDialog;
class TSearchCommands;
class Clock;
class Timers;
class TViewCommands;
class TProgramCommands;
namespace platform {
class ProgramLauncher;
}
class THtmlSnippets;
class TBrowserPreview;
class TSpellCheck;

// What the program is started with. Tests give a temporary program directory and scripted
// dialogs; the program gives its own directory and Qt's dialogs.
struct StartOptions {
    QString program_dir;           // with a trailing separator
    QString command_line_file;     // the first command-line argument, or empty
    Dialogs* dialogs = nullptr;    // null: Qt's own dialogs
    const Clock* clock = nullptr;  // null: the system clock
    Timers* timers = nullptr;      // null: Qt's timers
    // Where other programs are started; null: this system's.
    platform::ProgramLauncher* programs = nullptr;
    // Where the installed program's own files lie, searched after program_dir (the manual).
    QStringList data_dirs;
    // How a page is handed to the desktop; null: the platform's shell open.
    std::function<void(const QString& path)> open_with_shell;
    // Where the spelling dictionaries are looked for; empty: the system's folders.
    QStringList dictionary_dirs;
    // The user's own data directory, where the recovery of unsaved text and the record of a
    // running plug-in are kept; empty keeps neither.
    QString user_data_dir;
    // The command-line file as read from the program's start; null: it is read when opened.
    TFileReadAhead* read_ahead = nullptr;
};

// The main window. It owns the editor, the bars, the actions, the settings store, the recent and
// plug-in lists and the application state, for the whole run.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(const StartOptions& options);
    ~TForm1() override;

    // Application state; the document's name, modified flag and file format live in Document().
    QString ProgramDir;
    QStringList RecentFiles;
    QStringList PluginPaths;
    int LastSelStart = 0;
    int HiddenKeyIndex = 1;
    std::unique_ptr<SettingsStore> Settings;

    // Components.
    TRichEdit* Memo1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QMenuBar* ActionMainMenuBar1 = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    TActionManager* ActionManager1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PlugIns1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* MainMenu1 = nullptr;
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog1;
    // The dialog windows, made hidden when first asked for and kept for the rest of the run.
    OnFirstUse<TGString> GString;
    OnFirstUse<TOTS> OTS;
    OnFirstUse<TOPT> OPT;
    // The modeless dialogs of the "Поиск" menu.
    TFindDialog* FindDialog1 = nullptr;
    TReplaceDialog* ReplaceDialog1 = nullptr;

    Dialogs& Ask() { return *dialogs_; }
    TDocumentState& Document() { return *document_; }
    TFormatCommands& Formats() { return *format_commands_; }
    TDocuments& Documents() { return *documents_; }
    TRecentList& Recent() { return *recent_; }
    TViewCommands& View() { return *view_commands_; }

    // Transparency of the main window: the switch and the level 0-255.
    bool AlphaBlend() const { return transparency_.On(); }
    int AlphaBlendValue() const { return transparency_.Level(); }
    void SetAlphaBlend(bool on) { transparency_.SetOn(on); }
    void SetAlphaBlendValue(int level) { transparency_.SetLevel(level); }

    void FormShow();
    void FormClose();
    void FormDestroy();
    // The fixed error box that every failed command ends in.
    void MyExcept();
    void ShowCaretPosition();
    void StatusBar1Resize();
    // Colours the whole document as HTML; the change handler calls it while the mode is on.
    void HighlightHTML();
    bool HtmlHighlightOn() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildWindow();
    // The objects that own the window's handlers, with the actions attached to them.
    void CreateHandlers(const StartOptions& options);
    void FormCreate(const StartOptions& options);
    void ApplySettings();
    void ConnectActions();

    std::unique_ptr<Dialogs> own_dialogs_;
    Dialogs* dialogs_ = nullptr;
    TDocumentState* document_ = nullptr;
    std::unique_ptr<TDocuments> documents_;
    std::unique_ptr<TRecentList> recent_;
    std::unique_ptr<TFormatCommands> format_commands_;
    std::unique_ptr<TEditorEvents> editor_events_;
    std::unique_ptr<Clock> own_clock_;
    std::unique_ptr<Timers> own_timers_;
    Timers* timers_ = nullptr;
    std::unique_ptr<TTransformCommands> transform_commands_;
    std::unique_ptr<TEditingCommands> editing_commands_;
    std::unique_ptr<THtmlHighlighting> highlighting_;
    std::unique_ptr<TPluginHost> plugins_;
    std::unique_ptr<TRepairCommands> repair_commands_;
    std::unique_ptr<TSearchCommands> search_commands_;
    std::unique_ptr<TViewCommands> view_commands_;
    std::unique_ptr<TProgramCommands> program_commands_;
    std::unique_ptr<THtmlSnippets> html_snippets_;
    std::unique_ptr<TBrowserPreview> browser_preview_;
    std::unique_ptr<TSpellCheck> spell_check_;
    TTransparency transparency_{*this, 210};
    // What the handlers are given of the window, made once its parts are built.
    std::unique_ptr<WindowParts> parts_;
    bool shown_ = false;
    bool accept_drops_ = false;
};
