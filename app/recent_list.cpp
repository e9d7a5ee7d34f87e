/*
 * Keeps a submenu in step with a list of paths and with the file that stores them. LoadAtStartUp
 * fills the list and picks the lines that get an item, but the items are made in PlaceItems, when
 * the menu is about to show. Documents added before that wait in unplaced_; later ones go in
 * directly above the newest item. SaveAtExit tells lines that were read from paths that were added
 * by index alone, so loading has to come before anything is appended to files_.
 */
#include "app/recent_list.h"

#include <QAction>
#include <QMenu>
#include <stdexcept>
#include <vector>

#include "app/documents.h"
#include "app/recent_lines.h"
#include "platform/file_attributes.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"
#include "ui/action_manager.h"
#include "ui/dialogs.h"
#include "ui/exception_guard.h"
#include "ui/file_io.h"
#include "ui/texts.h"

namespace {

QString NotFound(const QString& path) {
    return QStringLiteral("Файл \"%1\" не найден").arg(path);
}

// A path shown as a menu caption, where "&" would mark an accelerator.
QString AsCaption(QString path) {
    // "R&D.txt" becomes "R&&D.txt", which the menu shows as "R&D.txt" again.
    return path.replace('&', QStringLiteral("&&"));
}

}  // namespace

TRecentList::~TRecentList() {
    // Each action owns the one made after it. Handing them all to the window before it goes
    // lets the menu go first, dropping its items in one pass, and the actions after it one by
    // one, rather than one nested destructor per entry, deeper than the stack.
    std::vector<QAction*> actions;
    // Runs from the newest action to the oldest. The oldest belongs to the window, for which the
    // cast gives null and ends the walk.
    for (QAction* action = LastRecentAction; action != nullptr;
         action = qobject_cast<QAction*>(action->parent())) {
        actions.push_back(action);
    }
    for (QAction* action : actions) {
        action->setParent(window_.window);
    }
}

QString TRecentList::LinksPath() const {
    return window_.program_dir + "Links.txt";
}

// The caption is altered for display, so the full path travels in the action's data, where ExecDo
// finds it.
QAction* TRecentList::MakeItem(const QString& path, QObject* owner) {
    auto* action = new QAction(AsCaption(DisplayFileName(path)), owner);
    action->setData(path);
    QObject::connect(action, &QAction::triggered, window_.window,
                     [this, action] { RunGuarded([&] { ExecDo(action); }); });
    return action;
}

// Call it once the item is in the menu. The 101st item pushes out the back of shown_; removeAction
// takes it from the menu without deleting it, so the chain of owners through it stays whole.
void TRecentList::Shown(QAction* item, bool newest) {
    if (newest) {
        shown_.push_front(item);
    } else {
        shown_.push_back(item);
    }
    if (shown_.size() > kMaxItems) {
        window_.actions.RecentMenu()->removeAction(shown_.back());
        shown_.pop_back();
    }
}

void TRecentList::AddRecentDocument(const QString& path, bool append) {
    QByteArray bytes;
    if (!platform::FileNameToBytes(path, bytes) || !recent::CanBeEntry(bytes.toStdString())) {
        return;
    }
    QAction* all_files = window_.actions.AllFilesItem();
    QMenu* menu = window_.actions.RecentMenu();
    if (all_files != nullptr && menu != nullptr && platform::FileExists(path)) {
        QObject* owner = LastRecentAction != nullptr ? static_cast<QObject*>(LastRecentAction)
                                                     : static_cast<QObject*>(window_.window);
        QAction* action = MakeItem(path, owner);
        // While items wait, LastRecentAction is one of them and not in the menu, so nothing can be
        // inserted before it.
        if (unplaced_.empty() && LastRecentAction != nullptr) {
            // The newest item sits directly below "(Все файлы)": this one goes before it.
            menu->insertAction(LastRecentAction, action);
            Shown(action, true);
        } else {
            WaitForTheMenu(menu);
            unplaced_.push_back(action);
        }
        LastRecentAction = action;
    }
    if (append) {
        files_.append(path);
    }
}

void TRecentList::WaitForTheMenu(QMenu* menu) {
    if (waiting_for_menu_) {
        return;
    }
    waiting_for_menu_ = true;
    // The connection ends after one showing; PlaceItems clears the flag so that a later wait can
    // connect again.
    QObject::connect(
        menu, &QMenu::aboutToShow, window_.window, [this] { PlaceItems(); },
        Qt::SingleShotConnection);
}

void TRecentList::PlaceItems() {
    waiting_for_menu_ = false;
    QAction* all_files = window_.actions.AllFilesItem();
    QMenu* menu = window_.actions.RecentMenu();
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(all_files);
    QAction* below = at + 1 < items.size() ? items[at + 1] : nullptr;
    // What came since the start is newer than anything in the file.
    for (auto newest = unplaced_.rbegin(); newest != unplaced_.rend(); ++newest) {
        menu->insertAction(below, *newest);
        Shown(*newest, false);
    }
    unplaced_.clear();
    if (!file_items_made_) {
        file_items_made_ = true;
        PlaceFileItems(menu, below);
    }
}

void TRecentList::PlaceFileItems(QMenu* menu, QAction* below) {
    for (const qsizetype line : file_items_) {
        // Items added since the start count already: with 3 of them, at most 97 lines get one.
        if (shown_.size() >= kMaxItems) {
            return;
        }
        QAction* action = MakeItem(files_[line], window_.window);
        menu->insertAction(below, action);
        Shown(action, false);
        // The first item made is the newest line's, and later documents have to go above it.
        if (LastRecentAction == nullptr) {
            LastRecentAction = action;
        }
    }
}

// The file may have gone since the item was made. The item is then hidden, but its path stays in
// files_ and is written back at exit.
void TRecentList::ExecDo(QAction* sender) {
    const QString path = sender->data().toString();
    if (!platform::FileExists(path)) {
        window_.dialogs.Message(NotFound(DisplayFileName(path)), texts::kMessageCaption,
                                MessageIcon::Error, MessageButtons::Ok);
        sender->setVisible(false);
        return;
    }
    documents_.OpenAskingToSave(path);
}

void TRecentList::LoadAtStartUp() {
    const QString links = LinksPath();
    if (!platform::StampOf(FileNameBytes(links).toStdString()).exists) {
        return;
    }
    try {
        file_bytes_ = ReadWholeFile(links, kOwnFileLimit);
    } catch (const std::runtime_error&) {
        links_unreadable_ = true;
        throw;
    }
    // The views point into file_bytes_, which must stay untouched until SaveAtExit has used them.
    file_lines_ = recent::SplitEntries(file_bytes_);
    files_.reserve(files_.size() + static_cast<qsizetype>(file_lines_.size()));
    for (const std::string_view entry : file_lines_) {
        files_.append(platform::FileNameFromBytes(
            QByteArray(entry.data(), static_cast<qsizetype>(entry.size()))));
    }
    // The newest lines whose files exist now get items, made when the submenu opens.
    for (qsizetype line = files_.size() - 1; line >= 0 && file_items_.size() < kMaxItems; --line) {
        const QString& path = files_[line];
        if (path != QStringLiteral(" ") && platform::FileExists(path)) {
            file_items_.push_back(line);
        }
    }
    if (QMenu* menu = window_.actions.RecentMenu(); menu != nullptr && !file_items_.empty()) {
        WaitForTheMenu(menu);
    }
}

void TRecentList::SaveAtExit() {
    if (links_unreadable_) {
        return;
    }
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(files_.size()));
    QByteArray bytes;
    for (qsizetype i = 0; i < files_.size(); ++i) {
        // A line of the file goes back as it came, even one no name could be made of.
        if (static_cast<std::size_t>(i) < file_lines_.size()) {
            // With 5 lines read and 2 documents added, indexes 0 to 4 come from file_lines_, 5 and
            // 6 from files_.
            entries.emplace_back(file_lines_[static_cast<std::size_t>(i)]);
        } else if (platform::FileNameToBytes(files_[i], bytes)) {
            entries.push_back(bytes.toStdString());
        }
    }
    WritePrivateFile(LinksPath(), recent::JoinEntries(entries));
}
