#pragma once

class QString;
class QWidget;
class Dialogs;
class SettingsStore;
class TActionManager;
class TDocumentState;
class TRichEdit;
class TStatusBar;
class TTransparency;

// The parts of the main window that its handlers work with, made once by the window and valid
// for as long as it lives. A handler keeps these, never the window, so that it sees neither the
// window's other handlers nor its start-up; each handler's header says which parts it uses.
struct WindowParts {
    QWidget* window;  // the main window: parent of the dialogs, where their frames are placed
    TRichEdit& editor;
    Dialogs& dialogs;
    TActionManager& actions;
    SettingsStore& settings;
    TStatusBar& status_bar;
    TDocumentState& document;
    TTransparency& transparency;  // the main window's
    const QString& program_dir;   // with a trailing separator
};
