#pragma once

#include <QHash>
#include <QObject>
#include <functional>
#include <string_view>

#include "ui/action_table.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The window's actions, made from the action table, and the menus and tool bar built from its
// layout tables. Handlers are attached by identifier and always run guarded.
class TActionManager : public QObject {
    Q_OBJECT

public:
    explicit TActionManager(QWidget* window);

    QAction* Action(std::string_view id) const;
    void Connect(std::string_view id, std::function<void()> handler);
    // A hidden classic-menu item that runs a handler of its own.
    void ConnectHidden(std::string_view name, std::function<void()> handler);
    // Runs before every command's handler (none when empty): what a command needs first.
    void SetBeforeCommand(std::function<void()> before) { before_command_ = std::move(before); }

    void FillMenuBar(QMenuBar* bar);
    void FillToolBar(QToolBar* bar);
    void FillMenu(QMenu* menu, std::span<const actions::MenuItem> items);
    // The hidden classic menu: the items that exist only for their shortcut keys. It is never
    // shown; plug-ins may ask for it.
    void FillHiddenMenu(QMenu* menu) const;

    // The "(Все файлы)" item of the recent-documents submenu, and that submenu.
    QAction* AllFilesItem() const { return all_files_item_; }
    QMenu* RecentMenu() const { return recent_menu_; }
    // The "Кодировка" submenu of the "Файл" menu.
    QMenu* EncodingMenu() const { return encoding_menu_; }

private:
    QAction* Make(const actions::ActionDef& def);
    template <class Top>
    void Fill(Top* top, std::span<const actions::MenuItem> items);

    // Runs a command's handler, after what it needs first.
    void Run(const std::function<void()>& handler) const;

    QWidget* window_;
    std::function<void()> before_command_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QAction*> hidden_;
    QAction* all_files_item_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    QMenu* encoding_menu_ = nullptr;
};
