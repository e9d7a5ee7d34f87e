#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_parts.h"

class QAction;
class QMenu;
class QObject;
class TDocuments;

// The recent-documents submenu and its file Links.txt: entries are only ever appended, an item
// is made for each entry whose file exists, and choosing an item reopens its file. The submenu
// shows the kMaxItems newest items; those of Links.txt are the newest lines whose files exist at
// start-up, made when it first opens, so that a long file costs little. Every line is kept and
// written back as it was read.
class TRecentList {
public:
    static constexpr std::size_t kMaxItems = 100;

    // `files`: the window's RecentFiles; `documents` opens a chosen file.
    TRecentList(const WindowParts& window, QStringList& files, TDocuments& documents)
        : window_(window), files_(files), documents_(documents) {}
    ~TRecentList();
    TRecentList(const TRecentList&) = delete;
    TRecentList& operator=(const TRecentList&) = delete;

    void AddRecentDocument(const QString& path, bool append);
    void ExecDo(QAction* sender);

    void LoadAtStartUp();
    void SaveAtExit();

private:
    QString LinksPath() const;
    // Items enter the submenu when it is next shown: the toolkit looks through all of a menu's
    // items for each one added, which at start-up made a long list cost its square.
    void WaitForTheMenu(QMenu* menu);
    void PlaceItems();
    // Makes the items of Links.txt, newest first, below the items added since the start.
    void PlaceFileItems(QMenu* menu, QAction* below);
    QAction* MakeItem(const QString& path, QObject* owner);
    // Keeps the submenu to the newest kMaxItems, `shown_` newest first.
    void Shown(QAction* item, bool newest);

    WindowParts window_;
    QStringList& files_;
    TDocuments& documents_;
    QAction* LastRecentAction = nullptr;
    // Made but not yet in the submenu, oldest first.
    std::vector<QAction*> unplaced_;
    // Links.txt existed but could not be read: it is then never replaced at exit.
    bool links_unreadable_ = false;
    // Links.txt as read, and its lines: the first RecentFiles, written back byte for byte.
    std::string file_bytes_;
    std::vector<std::string_view> file_lines_;
    // The lines of Links.txt that have items, newest first.
    std::vector<qsizetype> file_items_;
    bool file_items_made_ = false;
    bool waiting_for_menu_ = false;
    std::deque<QAction*> shown_;
};
