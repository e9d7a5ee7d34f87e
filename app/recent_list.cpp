#include "app/recent_list.h"

#include <QAction>
#include <QMenu>
#include <stdexcept>
#include <vector>

#include "app/action_manager.h"
#include "app/documents.h"
#include "app/exception_guard.h"
#include "app/file_io.h"
#include "app/main_window.h"
#include "app/recent_lines.h"
#include "app/texts.h"
#include "platform/file_attributes.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

namespace {

QString NotFound(const QString& path) {
    return QStringLiteral("Файл \"%1\" не найден").arg(path);
}

// A path shown as a menu caption, where "&" would mark an accelerator.
QString AsCaption(QString path) {
    return path.replace('&', QStringLiteral("&&"));
}

}  // namespace

TRecentList::~TRecentList() {
    // Each action owns the one made after it. Handing them all to the window before it goes
    // lets the menu go first, dropping its items in one pass, and the actions after it one by
    // one, rather than one nested destructor per entry, deeper than the stack.
    std::vector<QAction*> actions;
    for (QAction* action = LastRecentAction; action != nullptr;
         action = qobject_cast<QAction*>(action->parent())) {
        actions.push_back(action);
    }
    for (QAction* action : actions) {
        action->setParent(&form_);
    }
}

QString TRecentList::LinksPath() const {
    return form_.ProgramDir + "Links.txt";
}

void TRecentList::AddRecentDocument(const QString& path, bool append) {
    QByteArray bytes;
    if (!platform::FileNameToBytes(path, bytes) || !recent::CanBeEntry(bytes.toStdString())) {
        return;
    }
    QAction* all_files = form_.ActionManager1->AllFilesItem();
    QMenu* menu = form_.ActionManager1->RecentMenu();
    if (all_files != nullptr && menu != nullptr && platform::FileExists(path)) {
        QObject* owner = LastRecentAction != nullptr ? static_cast<QObject*>(LastRecentAction)
                                                     : static_cast<QObject*>(&form_);
        auto* action = new QAction(AsCaption(DisplayFileName(path)), owner);
        action->setData(path);
        QObject::connect(action, &QAction::triggered, &form_,
                         [this, action] { RunGuarded([&] { ExecDo(action); }); });
        if (unplaced_.empty() && LastRecentAction != nullptr) {
            // The newest item sits directly below "(Все файлы)": this one goes before it.
            menu->insertAction(LastRecentAction, action);
        } else {
            WaitForTheMenu(menu);
            unplaced_.push_back(action);
        }
        LastRecentAction = action;
    }
    if (append) {
        form_.RecentFiles.append(path);
    }
}

void TRecentList::WaitForTheMenu(QMenu* menu) {
    if (!unplaced_.empty()) {
        return;
    }
    QObject::connect(
        menu, &QMenu::aboutToShow, &form_, [this] { PlaceItems(); }, Qt::SingleShotConnection);
}

void TRecentList::PlaceItems() {
    QAction* all_files = form_.ActionManager1->AllFilesItem();
    QMenu* menu = form_.ActionManager1->RecentMenu();
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(all_files);
    QAction* below = at + 1 < items.size() ? items[at + 1] : nullptr;
    for (auto newest = unplaced_.rbegin(); newest != unplaced_.rend(); ++newest) {
        menu->insertAction(below, *newest);
    }
    unplaced_.clear();
}

void TRecentList::ExecDo(QAction* sender) {
    const QString path = sender->data().toString();
    if (!platform::FileExists(path)) {
        form_.Ask().Message(NotFound(DisplayFileName(path)), texts::kMessageCaption,
                            MessageIcon::Error, MessageButtons::Ok);
        sender->setVisible(false);
        return;
    }
    form_.Documents().OpenAskingToSave(path);
}

void TRecentList::LoadAtStartUp() {
    const QString links = LinksPath();
    if (!platform::StampOf(FileNameBytes(links).toStdString()).exists) {
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(links, kOwnFileLimit);
    } catch (const std::runtime_error&) {
        links_unreadable_ = true;
        throw;
    }
    const std::vector<std::string_view> entries = recent::SplitEntries(bytes);
    form_.RecentFiles.reserve(form_.RecentFiles.size() + static_cast<qsizetype>(entries.size()));
    for (const std::string_view entry : entries) {
        form_.RecentFiles.append(platform::FileNameFromBytes(
            QByteArray(entry.data(), static_cast<qsizetype>(entry.size()))));
    }
    for (const QString& line : std::as_const(form_.RecentFiles)) {
        if (line != QStringLiteral(" ")) {
            AddRecentDocument(line, false);
        }
    }
}

void TRecentList::SaveAtExit() {
    if (links_unreadable_) {
        return;
    }
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(form_.RecentFiles.size()));
    QByteArray bytes;
    for (const QString& entry : std::as_const(form_.RecentFiles)) {
        if (platform::FileNameToBytes(entry, bytes)) {
            entries.push_back(bytes.toStdString());
        }
    }
    WritePrivateFile(LinksPath(), recent::JoinEntries(entries));
}
