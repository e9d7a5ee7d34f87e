/*
 * Shows a file while it is still being read and swaps in the whole when it is there. Begin
 * installs an application-wide event filter and a hook before commands; notices from the reading
 * thread are queued to TakeNews, which loads the first part and later calls Finish. Finish may
 * also be called earlier, by a command or by input that needs the whole text, and then waits.
 * ahead_ is non-null just while loading lasts, and End, reached through Finish or Cancel, undoes
 * what Begin set up.
 */
#include "app/loading_document.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/file_read_ahead.h"
#include "app/recovery.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/document_state.h"
#include "ui/exception_guard.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"

namespace {

// Keys that only move the caret or the view: the first part may be looked through.
bool MovesOnly(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return true;
        default:
            return false;
    }
}

bool CarriesFiles(const QEvent& event) {
    // Drag-enter and drag-move events derive from QDropEvent, so the cast holds for the three
    // types this is called with.
    const auto& drop = static_cast<const QDropEvent&>(event);
    return drop.mimeData() != nullptr && drop.mimeData()->hasUrls();
}

}  // namespace

TLoadingDocument::TLoadingDocument(const WindowParts& window, TDocuments& documents)
    : window_(window), documents_(documents) {}

TLoadingDocument::~TLoadingDocument() {
    Cancel();
}

void TLoadingDocument::Begin(TFileReadAhead& ahead, const QString& path,
                             std::function<void()> shown) {
    ahead_ = &ahead;
    path_ = path;
    shown_ = std::move(shown);
    // The panel text, filter and hook come before TakeNews, which may finish the loading at once:
    // End must find them in place to remove them.
    window_.status_bar.SetPanelText(1, document_texts::Loading(DisplayFileName(path)));
    qApp->installEventFilter(this);
    window_.actions.SetBeforeCommand([this] { Finish(); });
    TakeNews();
    if (ahead_ != nullptr) {
        ahead.SetNotice([this] {
            // The notice arrives on the reading thread with the reader's mutex held. Queuing moves
            // the work to this object's thread and lets TakeNews call the reader without locking
            // the mutex twice.
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded([this] { TakeNews(); }); }, Qt::QueuedConnection);
        });
    }
}

void TLoadingDocument::TakeNews() {
    // A queued notice can arrive after Finish or Cancel has already ended the loading.
    if (ahead_ == nullptr) {
        return;
    }
    if (std::optional<std::string> part = ahead_->TakeFirstPart()) {
        // Kept so that Finish can tell whether the whole text begins with what was shown.
        first_part_ = *part;
        const TRecovery::Suspended quiet(documents_.Recovery());
        window_.editor.Lines().LoadText(std::move(*part));
        window_.document.SetModified(false);
    }
    if (ahead_->Done()) {
        Finish();
    }
}

void TLoadingDocument::Finish() {
    if (ahead_ == nullptr) {
        return;
    }
    TRichEdit& memo = window_.editor;
    const int caret = memo.SelStart();
    const int selected = memo.SelLength();
    const int top = memo.FirstVisibleLine();
    DocumentFile file;
    try {
        file = ahead_->Take();
    } catch (...) {
        // As a failed open: the document holds nothing of the file.
        const TRecovery::Suspended quiet(documents_.Recovery());
        memo.Clear();
        window_.document.SetModified(false);
        window_.status_bar.SetPanelText(1, DisplayFileName(path_));
        documents_.CommandLineFileNotRead(path_);
        End();
        throw;
    }
    // The view stays where the first part was looked at, when the whole begins with it.
    const bool same_start = std::string_view(file.text).starts_with(first_part_);
    // Comes after the comparison with first_part_, since the text is given away here.
    documents_.Install(path_, std::move(file));
    if (same_start) {
        memo.SetSelStart(caret);
        memo.SetSelLength(selected);
        memo.LineScroll(top - memo.FirstVisibleLine());
    }
    window_.status_bar.SetPanelText(1, DisplayFileName(path_));
    // End clears shown_, so the callback is moved out first; it runs last, when loading is over
    // and commands no longer lead back to Finish.
    const std::function<void()> shown = std::move(shown_);
    End();
    shown();
}

void TLoadingDocument::Cancel() {
    if (ahead_ == nullptr) {
        return;
    }
    ahead_->Cancel();
    End();
}

void TLoadingDocument::End() {
    ahead_ = nullptr;
    first_part_.clear();
    shown_ = nullptr;
    qApp->removeEventFilter(this);
    window_.actions.SetBeforeCommand(nullptr);
    std::vector<std::function<void()>> after;
    after.swap(after_);
    for (const std::function<void()>& then : after) {
        // Queued, so a waiting task does not run inside End's caller. If End was reached from the
        // destructor, the pending calls are dropped with this object.
        QMetaObject::invokeMethod(
            this, [then] { RunGuarded(then); }, Qt::QueuedConnection);
    }
}

void TLoadingDocument::AfterLoading(std::function<void()> then) {
    if (ahead_ == nullptr) {
        then();
        return;
    }
    after_.push_back(std::move(then));
}

bool TLoadingDocument::InEditor(QObject* watched) const {
    for (QObject* object = watched; object != nullptr; object = object->parent()) {
        if (object == &window_.editor) {
            return true;
        }
    }
    return false;
}

bool TLoadingDocument::eventFilter(QObject* watched, QEvent* event) {
    if (ahead_ == nullptr) {
        return false;
    }
    // Input comes to the window system's window first, then to the widget it is for: it is
    // judged there.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut) {
        return false;
    }
    bool refuse = false;
    bool wait = false;
    switch (event->type()) {
        case QEvent::KeyPress:
            if (InEditor(watched)) {
                // Typing into the first part would be lost when the whole text replaces it.
                refuse = !MovesOnly(static_cast<const QKeyEvent&>(*event));
            } else {
                wait = true;
            }
            break;
        case QEvent::InputMethod:
            refuse = InEditor(watched);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!InEditor(watched)) {
                wait = true;
            } else {
                refuse = static_cast<const QMouseEvent&>(*event).button() == Qt::MiddleButton;
            }
            break;
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            wait = true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Files dropped open once the document is whole; text is not moved into a part.
            if (CarriesFiles(*event)) {
                wait = event->type() == QEvent::Drop;
            } else {
                refuse = true;
            }
            break;
        default:
            break;
    }
    if (refuse) {
        window_.status_bar.ShowForAWhile(1, document_texts::kStillLoading);
        return true;
    }
    if (wait) {
        // Finish blocks until the file is in; the event is then passed on and acts on the whole
        // document.
        RunGuarded([this] { Finish(); });
    }
    return false;
}
