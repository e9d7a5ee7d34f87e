#pragma once

#include <QString>

class QAction;
class TForm1;

// Plug-ins: shared libraries in the program directory, each listed under "PlugIns" in the status
// bar's context menu by the caption it gives, and loaded only for the moment it is asked for its
// caption or run. The window's PluginPaths and the items of PlugIns1 stay in step: the n-th item
// runs the n-th library.
class TPluginHost {
public:
    explicit TPluginHost(TForm1& form) : form_(form) {}

    // Registers every entry of the program directory whose name ends in ".so", directories
    // included, in the order the directory lists them. Run once, at start-up.
    void ScanPlugins();
    // Loads the library `name` of the program directory for its caption; one that cannot be
    // loaded is left out without a message.
    void RegisterPlugin(const QString& name);
    // Runs the plug-in of the item `sender`.
    void PLUGClick(QAction* sender);

private:
    TForm1& form_;
};
