#pragma once

#include <QString>
#include <QStringList>

#include "ui/window_parts.h"

class QAction;
class QMenu;
class QMenuBar;

// Plug-ins: shared libraries in the program directory, each listed under "PlugIns" in the status
// bar's context menu by the caption it gives, and loaded only for the moment it is asked for its
// caption or run. The window's PluginPaths and the items of PlugIns1 stay in step: the n-th item
// runs the n-th library.
//
// Only code that nobody but the user (or root) could have put there is loaded: a library owned
// by someone else, one its group or everyone may change, or any in a directory that others may
// write, is left out, and the status bar says how many were. While a library is loaded, a small
// record in the user's data directory names it and the call it is in; a library named there at
// the next start made the program end, and is left out until the user takes it back.
class TPluginHost {
public:
    // The menus are the window's: the plug-ins' own `plugin_menu` (PlugIns1), and the hidden
    // main menu and the menu bar a plug-in may ask for; `paths` is the window's PluginPaths.
    // Keeps the record of the running plug-in in `data_dir` (none when empty).
    TPluginHost(const WindowParts& window, QMenu& plugin_menu, QStringList& paths, QMenu& main_menu,
                QMenuBar& menu_bar, QString data_dir)
        : window_(window),
          plugin_menu_(plugin_menu),
          paths_(paths),
          main_menu_(main_menu),
          menu_bar_(menu_bar),
          data_dir_(std::move(data_dir)) {}

    // Registers every entry of the program directory whose name ends in ".so", directories
    // included, in the order the directory lists them. Run once, at start-up.
    void ScanPlugins();
    // Loads the library `name` of the program directory for its caption; one that cannot be
    // loaded is left out without a message.
    void RegisterPlugin(const QString& name);
    // Runs the plug-in of the item `sender`.
    void PLUGClick(QAction* sender);
    // Says in the status bar how many libraries the scan left out, once the window has its
    // document's name there.
    void ReportSkipped();

private:
    // A library that was running when the program last ended is left out from now on; says so.
    void PutAsideCrashed();
    QString MarkerPath() const;
    QString PutAsidePath() const;

    WindowParts window_;
    QMenu& plugin_menu_;
    QStringList& paths_;
    QMenu& main_menu_;
    QMenuBar& menu_bar_;
    QString data_dir_;
    QStringList put_aside_;
    int skipped_ = 0;
};
