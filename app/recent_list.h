#pragma once

#include <QString>

class QAction;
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

    TForm1& form_;
    QAction* LastRecentAction = nullptr;
    // Links.txt existed but could not be read: it is then never replaced at exit.
    bool links_unreadable_ = false;
};
