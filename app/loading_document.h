#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "ui/window_parts.h"

class TDocuments;
class TFileReadAhead;

// The command-line file while it is still coming in: the window shows the first part of its
// text at once and takes the rest when the reading thread has it. Until then the document is
// only shown: keys that would edit it are refused with a word in the status bar, and every
// command, menu, drop or context menu first waits for the whole text, so that nothing ever acts
// on, saves or journals the first part. A failed reading ends as a failed open does. Closing the
// window stops the reading.
class TLoadingDocument : public QObject {
public:
    TLoadingDocument(const WindowParts& window, TDocuments& documents);
    ~TLoadingDocument() override;

    // Shows what `ahead` has read of `path` and takes the rest as it comes; `shown` runs once
    // the whole text is the document.
    void Begin(TFileReadAhead& ahead, const QString& path, std::function<void()> shown);
    bool Loading() const { return ahead_ != nullptr; }
    // Waits for the whole text and makes it the document; throws what the reading threw, with
    // the first part taken away again.
    void Finish();
    // Stops the reading; the document keeps no part of it.
    void Cancel();
    // Runs `then` once no document is loading (at once when none is).
    void AfterLoading(std::function<void()> then);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the reading thread has brought since the last look.
    void TakeNews();
    // Leaves the loading state, with or without the whole text.
    void End();
    bool InEditor(QObject* watched) const;

    WindowParts window_;
    TDocuments& documents_;
    TFileReadAhead* ahead_ = nullptr;
    QString path_;
    std::string first_part_;
    std::function<void()> shown_;
    std::vector<std::function<void()>> after_;
};
