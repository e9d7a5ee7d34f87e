#pragma once

#include <QString>
#include <vector>

class QAction;
class QMenu;
class TForm1;

// The recent-documents submenu and its file Links.txt: entries are only ever appended, an item
// is made for each entry whose file exists, and choosing an item reopens its file.
class TRecentList {
public:
    explicit TRecentList(TForm1& form) : form_(form) {}
    ~TRecentList();
    TRecentList(const TRecentList&) = delete;
    TRecentList& operator=(const TRecentList&) = delete;

    void AddRecentDocument(const QString& path, bool append);
    void ExecDo(QAction* sender);

    void LoadAtStartUp();
    void SaveAtExit();

private:
    QString LinksPath() const;
    // Items enter the submenu when it is first shown: the toolkit looks through all of a
    // menu's items for each one added, which at start-up made a long list cost its square.
    void WaitForTheMenu(QMenu* menu);
    void PlaceItems();

    TForm1& form_;
    QAction* LastRecentAction = nullptr;
    // Made but not yet in the submenu, oldest first.
    std::vector<QAction*> unplaced_;
    // Links.txt existed but could not be read: it is then never replaced at exit.
    bool links_unreadable_ = false;
};
