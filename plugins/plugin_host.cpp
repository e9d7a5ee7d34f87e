#include "plugins/plugin_host.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <array>
#include <string>

#include "app/action_manager.h"
#include "app/ansi.h"
#include "app/exception_guard.h"
#include "app/main_window.h"
#include "platform/shared_library.h"
#include "plugins/plugin_api.h"

namespace {

using NameFunction = const char* (*)();
using ExecFunction = void (*)(void*);

std::string Copy(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

std::string FullPath(const TForm1& form, const QString& name) {
    return QFile::encodeName(form.ProgramDir + name).toStdString();
}

// A caption as long as a paragraph made the menu as wide as the screen: it is shortened with an
// ellipsis, and the whole of it is the item's tool tip.
constexpr int kCaptionCharacters = 60;

QAction* AddPluginItem(QMenu& menu, const QString& caption) {
    const QString shown = menu.fontMetrics().elidedText(
        caption, Qt::ElideRight, menu.fontMetrics().averageCharWidth() * kCaptionCharacters);
    QAction* item = menu.addAction(shown);
    if (shown != caption) {
        item->setToolTip(caption);
        menu.setToolTipsVisible(true);
    }
    return item;
}

}  // namespace

void TPluginHost::ScanPlugins() {
    // Every kind of entry, in the order of the directory itself.
    QDirIterator entries(form_.ProgramDir, {QStringLiteral("*.so")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        RegisterPlugin(entries.fileName());
    }
}

void TPluginHost::RegisterPlugin(const QString& name) {
    platform::SharedLibrary library(FullPath(form_, name));
    if (!library.IsLoaded()) {
        return;
    }
    std::string caption;
    if (auto plugin_name = reinterpret_cast<NameFunction>(library.Symbol("PluginName"))) {
        caption = Copy(plugin_name());
    }
    form_.PluginPaths.append(name);
    library.Unload();
    QAction* item = AddPluginItem(*form_.PlugIns1, FromAnsi(caption));
    QObject::connect(item, &QAction::triggered, &form_,
                     [this, item] { RunGuarded([&] { PLUGClick(item); }); });
}

void TPluginHost::PLUGClick(QAction* sender) {
    const qsizetype index = form_.PlugIns1->actions().indexOf(sender);
    if (index < 0 || index >= form_.PluginPaths.size()) {
        return;
    }
    platform::SharedLibrary library(FullPath(form_, form_.PluginPaths[index]));
    if (!library.IsLoaded()) {
        return;
    }
    auto exec = reinterpret_cast<ExecFunction>(library.Symbol("PluginExec"));
    auto type = reinterpret_cast<NameFunction>(library.Symbol("PluginType"));
    const std::array<std::pair<const char*, void*>, 6> objects = {{
        {"FORM", &form_},
        {"MEMO", form_.Memo1},
        {"MENU", form_.MainMenu1},
        {"AMENU", form_.ActionMainMenuBar1},
        {"AMAN", form_.ActionManager1},
        {"NIL", nullptr},
    }};
    for (const auto& [answer, object] : objects) {
        if (type != nullptr && Copy(type()) == answer) {
            if (exec != nullptr) {
                // A call that throws leaves the library loaded: its code may still be on the way
                // out of the error box's handler.
                const PluginCallScope scope(form_);
                exec(object);
            }
            break;
        }
    }
    library.Unload();
}
