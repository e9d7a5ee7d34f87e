#pragma once

#include <span>
#include <string_view>

// Every command of the main window, and where it appears. The menus, the tool bar, the hidden
// shortcut items and the two popup menus are all built from these tables; handlers are attached
// by identifier.
namespace actions {

enum class Check {
    None,
    Manual,  // shows a check mark that only its handler changes
    Group,   // executing it checks it and unchecks the others of its radio group
};

struct ActionDef {
    std::string_view id;
    std::string_view caption;   // with its "&" accelerator
    std::string_view shortcut;  // QKeySequence portable text; empty for none
    std::string_view hint;
    int image = 0;  // tool bar image index; 0 for none
    Check check = Check::None;
    bool checked = false;
    int group = 0;
    bool enabled = true;
};

std::span<const ActionDef> All();
const ActionDef* Find(std::string_view id);

// The menu bar and the editor's popup menu, as a flat list: a submenu opens with Submenu and
// ends with End; Label is an item that runs nothing.
enum class Entry { Action, Separator, Submenu, End, Label };

struct MenuItem {
    Entry kind;
    std::string_view text;  // action id, or the caption of a submenu or label
};

std::span<const MenuItem> MenuBar();
std::span<const MenuItem> EditorPopup();
// Tool bar: action ids in order; an empty id is a separator.
std::span<const std::string_view> ToolBar();

// Items of the hidden classic menu: they exist only for their shortcut keys. An item either runs
// an action of the table, whose shortcut it shares, or a handler of its own.
struct ShortcutItem {
    std::string_view name;
    std::string_view shortcut;
    std::string_view action;  // empty when the item runs its own handler
};

std::span<const ShortcutItem> HiddenItems();

// The submenu of recent documents and the one item it holds by design.
inline constexpr std::string_view kRecentSubmenu = "Недавние документы";
inline constexpr std::string_view kAllFilesItem = "(Все файлы)";
// The submenu of the document's file format in the "Файл" menu, filled by its owner from the list
// of encodings (the "&FX" menu has a submenu of the same caption, for the conversion commands).
inline constexpr std::string_view kFileMenu = "Файл";
inline constexpr std::string_view kEncodingSubmenu = "Кодировка";

}  // namespace actions
