#include "app/recent_list.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <stdexcept>

#include "app/action_manager.h"
#include "app/documents.h"
#include "app/exception_guard.h"
#include "app/file_io.h"
#include "app/main_window.h"
#include "app/texts.h"
#include "platform/file_attributes.h"

namespace {

QString NotFound(const QString& path) {
    return QStringLiteral("Файл \"%1\" не найден").arg(path);
}

// A path shown as a menu caption, where "&" would mark an accelerator.
QString AsCaption(QString path) {
    return path.replace('&', QStringLiteral("&&"));
}

}  // namespace

QString TRecentList::LinksPath() const {
    return form_.ProgramDir + "Links.txt";
}

void TRecentList::AddRecentDocument(const QString& path, bool append) {
    QAction* all_files = form_.ActionManager1->AllFilesItem();
    QMenu* menu = form_.ActionManager1->RecentMenu();
    if (all_files != nullptr && menu != nullptr && platform::FileExists(path)) {
        QObject* owner = LastRecentAction != nullptr ? static_cast<QObject*>(LastRecentAction)
                                                     : static_cast<QObject*>(&form_);
        auto* action = new QAction(AsCaption(path), owner);
        action->setData(path);
        LastRecentAction = action;
        QObject::connect(action, &QAction::triggered, &form_,
                         [this, action] { RunGuarded([&] { ExecDo(action); }); });
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(all_files);
        menu->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, action);
    }
    if (append) {
        form_.RecentFiles.append(path);
    }
}

void TRecentList::ExecDo(QAction* sender) {
    const QString path = sender->data().toString();
    if (!platform::FileExists(path)) {
        form_.Ask().Message(NotFound(path), texts::kMessageCaption, MessageIcon::Error,
                            MessageButtons::Ok);
        sender->setVisible(false);
        return;
    }
    form_.Documents().OpenAskingToSave(path);
}

void TRecentList::LoadAtStartUp() {
    const QString links = LinksPath();
    if (!QFileInfo::exists(links)) {
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(links);
    } catch (const std::runtime_error&) {
        links_unreadable_ = true;
        throw;
    }
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        form_.RecentFiles.append(
            QFile::decodeName(QByteArray(bytes.data() + pos, static_cast<qsizetype>(end - pos))));
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r') {
            ++pos;
        }
        if (pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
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
    std::string bytes;
    for (const QString& entry : std::as_const(form_.RecentFiles)) {
        bytes.append(QFile::encodeName(entry).toStdString()).append("\r\n");
    }
    WriteWholeFile(LinksPath(), bytes);
}
