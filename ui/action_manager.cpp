/*
 * Builds the window's actions from the tables in `actions` and places them in menus and tool bars.
 * The constructor creates everything first, the visible actions and then the hidden shortcuts that
 * need their own; the other methods look these up by id or name. Handlers attached by Connect and
 * ConnectHidden go through Run, which calls before_command_ ahead of them. Menus and bars share
 * the same QAction objects, so a change of enabled state or check mark shows in every place at
 * once.
 */
#include "ui/action_manager.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <stdexcept>

#include "ui/exception_guard.h"

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Tool bar pictures: the desktop theme's icon where it has one, else the bundled picture.
QIcon ImageIcon(int image) {
    // The position in this list is the image number used by the action table, so the order must
    // not change. Index 0 stands for no picture and is never read.
    static const char* const kThemeNames[] = {
        "",
        "document-new",
        "document-open",
        "document-save",
        "edit-find",
        "edit-cut",
        "edit-copy",
        "edit-paste",
        "edit-undo",
        "internet-web-browser",
        "help-contents",
        "help-about",
        "preferences-system",
    };
    // Numbers outside the list give an empty icon.
    if (image <= 0 || image >= static_cast<int>(std::size(kThemeNames))) {
        return {};
    }
    const QString name = QString::fromLatin1(kThemeNames[image]);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}

}  // namespace

// Visible actions come first because the second loop looks up its targets among them.
TActionManager::TActionManager(QWidget* window) : QObject(window), window_(window) {
    QHash<int, QActionGroup*> groups;
    for (const actions::ActionDef& def : actions::All()) {
        QAction* action = Make(def);
        if (def.check == actions::Check::Group) {
            // A reference into the hash, so that the new group is stored for the next action with
            // the same number. The hash itself is needed only here; the groups belong to this
            // object.
            QActionGroup*& group = groups[def.group];
            if (group == nullptr) {
                group = new QActionGroup(this);
                group->setExclusive(true);
            }
            group->addAction(action);
        }
    }
    // Hidden items whose key is not on a visible action get an action of their own; Qt would
    // not fire either of two actions with the same key.
    for (const actions::ShortcutItem& item : actions::HiddenItems()) {
        const actions::ActionDef* target =
            item.action.empty() ? nullptr : actions::Find(item.action);
        // The visible action already answers this key. No entry is made in hidden_, and
        // FillHiddenMenu relies on that to use the visible action.
        if (target != nullptr && target->shortcut == item.shortcut) {
            continue;
        }
        auto* action = new QAction(window_);
        action->setObjectName(ToQString(item.name));
        action->setShortcut(QKeySequence(ToQString(item.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        // The shortcut works only if the action belongs to a widget, and this one may sit in no
        // menu at all.
        window_->addAction(action);
        hidden_.insert(action->objectName(), action);
        if (target != nullptr) {
            QAction* forward = Action(target->id);
            // With the target as context, Qt drops the connection when the target is destroyed.
            connect(action, &QAction::triggered, forward, [forward] {
                // The hidden action stays enabled by itself, so the target's own state is asked at
                // the moment the key is pressed.
                if (forward->isEnabled()) {
                    forward->trigger();
                }
            });
        }
    }
}

QAction* TActionManager::Make(const actions::ActionDef& def) {
    auto* action = new QAction(ToQString(def.caption), window_);
    action->setObjectName(ToQString(def.id));
    if (!def.shortcut.empty()) {
        action->setShortcut(QKeySequence(ToQString(def.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // A hint is the tool tip alone: the status bar's panels hold their own texts.
    if (!def.hint.empty()) {
        action->setToolTip(ToQString(def.hint));
    }
    action->setIcon(ImageIcon(def.image));
    action->setIconVisibleInMenu(false);
    action->setCheckable(def.check != actions::Check::None);
    action->setChecked(def.checked);
    action->setEnabled(def.enabled);
    // Makes the shortcut work even for an action that is in no menu or tool bar.
    window_->addAction(action);
    actions_.insert(action->objectName(), action);
    return action;
}

QAction* TActionManager::Action(std::string_view id) const {
    QAction* action = actions_.value(ToQString(id));
    // An unknown id is a mistake in the program, not in the user's input, so it throws instead of
    // returning null.
    if (action == nullptr) {
        throw std::logic_error("no such action: " + std::string(id));
    }
    return action;
}

void TActionManager::Connect(std::string_view id, std::function<void()> handler) {
    QAction* action = Action(id);
    const actions::ActionDef* def = actions::Find(id);
    // Action(id) above has already thrown for an unknown id, before this pointer is used.
    const bool manual_check = def->check == actions::Check::Manual;
    connect(action, &QAction::triggered, this, [this, action, manual_check, handler](bool checked) {
        // Only the handler decides a manual check mark: undo Qt's own toggle first.
        if (manual_check) {
            // Qt flips the mark before it emits triggered, so `checked` is the new state and its
            // opposite the old one. setChecked doesn't emit triggered, so this causes no second
            // call.
            action->setChecked(!checked);
        }
        Run(handler);
    });
}

// Both calls share one guard. If before_command_ throws, the handler doesn't run.
void TActionManager::Run(const std::function<void()>& handler) const {
    RunGuarded([&] {
        if (before_command_) {
            before_command_();
        }
        handler();
    });
}

void TActionManager::FillHiddenMenu(QMenu* menu) const {
    for (const actions::ShortcutItem& item : actions::HiddenItems()) {
        QAction* action = hidden_.value(ToQString(item.name));
        // An item without an action of its own was skipped in the constructor because a visible
        // action has its key, so that action is shown.
        menu->addAction(action != nullptr ? action : Action(item.action));
    }
}

void TActionManager::ConnectHidden(std::string_view name, std::function<void()> handler) {
    QAction* action = hidden_.value(ToQString(name));
    // This also throws for an item whose key is on a visible action; its handler belongs on that
    // action, through Connect.
    if (action == nullptr) {
        throw std::logic_error("no such hidden item: " + std::string(name));
    }
    // Adds to the forwarding set up in the constructor and doesn't replace it, so an item with a
    // target would do both.
    connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
}

// Turns the flat item list into nested menus. `open` is the stack of submenus begun and not yet
// ended: entries go to the innermost one, or to `top` when the stack is empty. `Top` is a menu bar
// or a menu, which offer the same calls for adding entries.
template <class Top>
void TActionManager::Fill(Top* top, std::span<const actions::MenuItem> items) {
    QList<QMenu*> open;
    const auto add_action = [&](QAction* action) {
        if (open.isEmpty()) {
            top->addAction(action);
        } else {
            open.back()->addAction(action);
        }
    };
    for (const actions::MenuItem& item : items) {
        switch (item.kind) {
            case actions::Entry::Action:
                add_action(Action(item.text));
                break;
            case actions::Entry::Separator:
                if (open.isEmpty()) {
                    top->addSeparator();
                } else {
                    open.back()->addSeparator();
                }
                break;
            case actions::Entry::Label: {
                // A fresh action that isn't kept in actions_, so Action and Connect can't reach
                // it.
                auto* label = new QAction(ToQString(item.text), window_);
                add_action(label);
                if (item.text == actions::kAllFilesItem) {
                    all_files_item_ = label;
                }
                break;
            }
            case actions::Entry::Submenu: {
                QMenu* sub = open.isEmpty() ? top->addMenu(ToQString(item.text))
                                            : open.back()->addMenu(ToQString(item.text));
                // Submenus filled in elsewhere are remembered by their caption. The encoding
                // submenu counts only directly inside the file menu; one with the same caption in
                // another place is built but not remembered.
                if (item.text == actions::kRecentSubmenu) {
                    recent_menu_ = sub;
                } else if (item.text == actions::kEncodingSubmenu && open.size() == 1 &&
                           open.front()->title() == ToQString(actions::kFileMenu)) {
                    encoding_menu_ = sub;
                }
                // Pushed after the test above, where the stack must hold only the parents of the
                // new submenu.
                open.append(sub);
                break;
            }
            case actions::Entry::End:
                // Each End must close a Submenu, since removeLast needs a list that isn't empty.
                open.removeLast();
                break;
        }
    }
}

void TActionManager::FillMenuBar(QMenuBar* bar) {
    Fill(bar, actions::MenuBar());
}

void TActionManager::FillMenu(QMenu* menu, std::span<const actions::MenuItem> items) {
    Fill(menu, items);
}

void TActionManager::FillToolBar(QToolBar* bar) {
    for (std::string_view id : actions::ToolBar()) {
        // An empty id in the table stands for a separator.
        if (id.empty()) {
            bar->addSeparator();
        } else {
            bar->addAction(Action(id));
        }
    }
}
