#pragma once

#include <QObject>
#include <QString>

#include "platform/safe_file.h"
#include "ui/window_parts.h"

class TDocuments;

// Notices another program's change to the document's file: when the window is activated and
// before every save, the file's stamp is compared with the one it had when it was loaded or
// saved. An unmodified document is read again at once, keeping the caret and the view, as one
// undo step; a modified one asks. A deleted file is noted, and saving makes it again.
class TExternalChange : public QObject {
public:
    // `documents` checks the memory for a reload and keeps its recovery.
    TExternalChange(const WindowParts& window, TDocuments& documents);

    // The document is `path` as `stamp` shows it (read or written just now).
    void Remember(const QString& path, const platform::FileStamp& stamp);
    // The document has no file any more (a new one).
    void Forget();
    // The program itself changed what `path` is (its attributes): that is no other program's
    // change.
    void ChangedHere(const QString& path);
    // Compares the file with what the document knows of it and acts on a change.
    void CheckNow();
    // Before the document is written to `path`: false when the user keeps the other program's
    // change.
    bool MaySave(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the file again as one undo step, keeping the caret and the view.
    void Reload();

    WindowParts window_;
    TDocuments& documents_;
    QString path_;
    platform::FileStamp known_;
    bool deletion_noted_ = false;
    bool checking_ = false;
};
