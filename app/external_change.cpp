/*
 * Compares the open file's stamp on disk with the last one the document is known to match, and
 * reacts when they differ. Window activation leads to CheckNow, which rereads an unmodified
 * document through Reload and asks about a modified one; MaySave makes the same comparison before
 * a write. Both depend on Remember being called after each load and save, since path_ and known_
 * are what they compare against.
 */
#include "app/external_change.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/format_commands.h"
#include "app/recovery.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "ui/document_state.h"
#include "ui/exception_guard.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

platform::FileStamp StampOfName(const QString& path) {
    return platform::StampOf(FileNameBytes(path).toStdString());
}

}  // namespace

TExternalChange::TExternalChange(const WindowParts& window, TDocuments& documents)
    : window_(window), documents_(documents) {
    window_.window->installEventFilter(this);
}

void TExternalChange::Remember(const QString& path, const platform::FileStamp& stamp) {
    path_ = path;
    known_ = stamp;
    deletion_noted_ = false;
}

void TExternalChange::Forget() {
    Remember(QString(), {});
}

void TExternalChange::ChangedHere(const QString& path) {
    if (path == path_ && known_.exists) {
        known_ = StampOfName(path);
    }
}

bool TExternalChange::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.window && event->type() == QEvent::WindowActivate) {
        // Activation also comes back when a box of the program closes, in the middle of a
        // command: the check waits until no modal window is open.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::activeModalWidget() == nullptr) {
                RunGuarded([this] { CheckNow(); });
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

void TExternalChange::CheckNow() {
    if (checking_ || path_.isEmpty() || path_ != window_.document.FileName() || !known_.exists) {
        return;
    }
    const platform::FileStamp now = StampOfName(path_);
    if (now == known_) {
        return;
    }
    if (!now.exists) {
        // Noted once until the next Remember. known_ stays as it was, so a file that comes back
        // with another stamp is still treated as changed.
        if (!deletion_noted_) {
            deletion_noted_ = true;
            window_.status_bar.ShowForAWhile(1, document_texts::kDeletedOnDisk);
        }
        return;
    }
    checking_ = true;
    // Clears checking_ on each way out, exceptions included; otherwise one failed reload would
    // stop later checks for good.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checking_};
    if (!window_.document.Modified()) {
        Reload();
        return;
    }
    const int answer = window_.dialogs.Choose(
        document_texts::ChangedWhileModified(DisplayFileName(path_)), texts::kMessageCaption,
        MessageIcon::Question, {document_texts::kReload, document_texts::kKeepMine});
    if (answer == 0) {
        Reload();
        return;
    }
    // Accepting the stamp seen before the box opened stops the same change from asking again, here
    // or in MaySave. A change made while the box was open still differs from it and is noticed
    // later.
    known_ = now;
    documents_.Recovery().BaseChangedOnDisk();
}

void TExternalChange::Reload() {
    const QString path = path_;
    const platform::FileStamp stamp = StampOfName(path);
    if (!documents_.FitsInMemory(path, stamp.size)) {
        // Too big to load: the stamp is accepted anyway, so that the next activation does not try
        // the same reload again.
        known_ = stamp;
        return;
    }
    TRichEdit& memo = window_.editor;
    const int caret = memo.SelStart();
    const int top = memo.FirstVisibleLine();
    DocumentFile file = RereadDocumentFile(path, window_.document.Format().encoding);
    const platform::FileStamp read = file.stamp;
    // The change handler marks the document modified only when the text did change: a file
    // that was only touched is read again without a word.
    window_.document.SetModified(false);
    {
        const TRecovery::Suspended quiet(documents_.Recovery());
        memo.SetText(file.text);
    }
    // Has to be read before the flag is cleared again below, as it decides whether the status bar
    // reports a reload.
    const bool changed = window_.document.Modified();
    documents_.Formats().Loaded(file);
    window_.document.SetModified(false);
    // The new text may be shorter: a caret at 500 in a text now 300 long goes to 300.
    memo.SetSelStart(std::min(caret, memo.TextLength()));
    memo.LineScroll(top - memo.FirstVisibleLine());
    documents_.Recovery().Rebase(path, read, memo.TextLength());
    Remember(path, read);
    if (changed) {
        window_.status_bar.ShowForAWhile(1, document_texts::kReloaded);
    }
}

bool TExternalChange::MaySave(const QString& path) {
    if (path.isEmpty() || path != path_ || !known_.exists) {
        return true;
    }
    const platform::FileStamp now = StampOfName(path);
    if (!now.exists || now == known_) {
        return true;
    }
    return window_.dialogs.Choose(document_texts::ChangedBeforeSave(DisplayFileName(path)),
                                  texts::kMessageCaption, MessageIcon::Warning,
                                  {document_texts::kOverwrite, document_texts::kCancel}) == 0;
}
