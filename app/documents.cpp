/*
 * Moves the editor between files: commands settle unsaved text through AskToSave, then read
 * through LoadFile and Install or write through SaveFile. The text, the name, format and modified
 * flag in window_.document, and the path and stamp held by recovery_ and external_ have to change
 * together, so loads and saves finish by passing on the new stamp. Opening takes the new name
 * after the load has succeeded, except for the command-line file, which is named first. Connect
 * has to run before a command uses recent_ or formats_. A false result means the user has already
 * been told or asked; other failures travel as exceptions.
 */
#include "app/documents.h"

#include <QApplication>
#include <QFileInfo>

#include "app/document_texts.h"
#include "app/external_change.h"
#include "app/file_read_ahead.h"
#include "app/format_commands.h"
#include "app/loading_document.h"
#include "app/recent_list.h"
#include "app/recovery.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "platform/file_attributes.h"
#include "platform/file_name.h"
#include "platform/memory_limit.h"
#include "platform/safe_file.h"
#include "ui/ansi.h"
#include "ui/document_state.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

const QString kSavePrompt = QStringLiteral("Документ был изменен. Сохранить изменения в файле?");
const QString kReadOnlyCaption = QStringLiteral("Read Only");
const QString kAttributeError =
    QStringLiteral("Невозможно установить аттрибут для несуществующего файла!");
const QString kAttributeErrorCaption = QStringLiteral("Ошибка!");
const QString kViewSelectionCaption = QStringLiteral("Просмотр выделенного текста");
const std::string kInsertSeparator(36, '_');

QString ReadOnlyWarning(const QString& path) {
    return QStringLiteral("Внимание! Файл \"%1\" обладает аттрибутом Read Only!")
        .arg(DisplayFileName(path));
}

// The lines of a document file's text (already joined by CR LF), up to its first zero byte,
// without a line break after the last.
std::string_view JoinedLines(std::string_view text) {
    // Without a zero byte find gives npos, and substr then keeps the whole text. The result is a
    // view, so the caller's string has to outlive it.
    text = text.substr(0, text.find('\0'));
    // One break at most is removed: "a\r\nb\r\n" becomes "a\r\nb", while "a\r\n\r\n" keeps its
    // empty last line as "a\r\n".
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    }
    return text;
}

// Ties the wait cursor to a scope, so an exception during reading or writing also restores the old
// one. Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy of this
// object would restore twice.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

platform::FileStamp StampOfName(const QString& path) {
    return platform::StampOf(FileNameBytes(path).toStdString());
}

// What reading a file costs besides its own bytes: what the program may still need to run.
constexpr std::uint64_t kMemoryReserve = 32u << 20;

}  // namespace

// A 10 MiB file held in two copies needs 10 * 2 + 32 = 52 MiB. A negative size counts as zero,
// because converted to unsigned it would become an enormous number.
std::uint64_t MemoryToRead(std::int64_t size, int copies) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)) *
               static_cast<std::uint64_t>(copies) +
           kMemoryReserve;
}

// The three helpers receive a reference to this object while it is still being built, and recent_
// and formats_ are null until Connect, so their constructors must not run document commands. They
// are made in the order of the member declarations and destroyed in reverse, loading_ first.
TDocuments::TDocuments(const WindowParts& window, FileDialogState& open_dialog,
                       FileDialogState& save_dialog, const QString& recovery_dir)
    : window_(window),
      open_dialog_(open_dialog),
      save_dialog_(save_dialog),
      recovery_(std::make_unique<TRecovery>(window, *this, recovery_dir)),
      external_(std::make_unique<TExternalChange>(window, *this)),
      loading_(std::make_unique<TLoadingDocument>(window, *this)) {}

// Defined here because the header only forward-declares the helpers, and unique_ptr needs their
// complete types to delete them.
TDocuments::~TDocuments() = default;

// Keeps plain addresses and takes no ownership: both objects have to stay alive as long as
// commands can run.
void TDocuments::Connect(TRecentList& recent, TFormatCommands& formats) {
    recent_ = &recent;
    formats_ = &formats;
}

MessageAnswer TDocuments::SaveChangesPrompt() {
    return window_.dialogs.Message(kSavePrompt, texts::kMessageCaption, MessageIcon::Question,
                                   MessageButtons::YesNoCancel);
}

// A need equal to what is available still passes. The shift by 20 turns bytes into whole
// mebibytes, rounded down, so the two numbers in the message can look equal when the need is
// slightly larger.
bool TDocuments::FitsInMemory(const QString& path, std::int64_t size, int copies) {
    const std::uint64_t need = MemoryToRead(size, copies);
    const std::uint64_t have = platform::AvailableMemory();
    if (need <= have) {
        return true;
    }
    window_.dialogs.Message(
        document_texts::TooLargeForMemory(DisplayFileName(path), static_cast<qint64>(need >> 20),
                                          static_cast<qint64>(have >> 20)),
        texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

// A file that does not exist skips the memory check, and ReadDocumentFile deals with it. The file
// is read completely before Install starts, so an exception from the reading leaves the editor's
// old text in place. The document's name is left to the caller.
bool TDocuments::LoadFile(const QString& path, std::optional<transform::Encoding> encoding) {
    if (const platform::FileStamp stamp = StampOfName(path);
        stamp.exists && !FitsInMemory(path, stamp.size)) {
        return false;
    }
    // Set after the memory check, so that the refusal message does not appear under a wait cursor.
    BusyCursor busy;
    Install(path, ReadDocumentFile(path, encoding));
    return true;
}

void TDocuments::Install(const QString& path, DocumentFile file) {
    {
        const TRecovery::Suspended quiet(*recovery_);
        TRichEditStrings& lines = window_.editor.Lines();
        lines.BeginUpdate();
        try {
            lines.LoadText(std::move(file.text));
        } catch (...) {
            // BeginUpdate has to be matched on the failing path as well, or the editor would stay
            // in its updating state after the exception has been reported.
            lines.EndUpdate();
            throw;
        }
        lines.EndUpdate();
    }
    Formats().Loaded(file);
    // The stamp the file kept for the whole of the reading: the text is that file's.
    recovery_->Rebase(path, file.stamp, window_.editor.TextLength());
    external_->Remember(path, file.stamp);
}

// The questions come first, while the file is still untouched and the normal cursor shows. If the
// writing throws, Rebased is skipped, and the recovery and the external watch keep their earlier
// base. The modified flag is not cleared here: a caller that goes on with the same document does
// it, usually through ShowName.
bool TDocuments::SaveFile(const QString& path) {
    if (!external_->MaySave(path)) {
        return false;
    }
    Formats().ConfirmEncodable();
    {
        BusyCursor busy;
        platform::WriteOptions options;
        // A crash while the file is written in place could leave it cut: the text is kept
        // whole in the recovery first.
        options.before_in_place = [this] { recovery_->SecureWholeText(); };
        WriteDocumentFile(path, window_.editor, window_.document.Format(), options);
    }
    Rebased(path);
    return true;
}

// Unlike Install, which has the stamp from the reading, this asks the disk again, because saving
// has just changed the file. One stamp serves both helpers, so they start from the same state. An
// empty path means a new document: a default stamp, and nothing to watch.
void TDocuments::Rebased(const QString& path) {
    const platform::FileStamp stamp = path.isEmpty() ? platform::FileStamp() : StampOfName(path);
    recovery_->Rebase(path, stamp, window_.editor.TextLength());
    if (path.isEmpty()) {
        external_->Forget();
    } else {
        external_->Remember(path, stamp);
    }
}

void TDocuments::ShowRecovered(const QString& path) {
    window_.document.SetFileName(path);
    if (path.isEmpty()) {
        window_.status_bar.SetPanelText(1, texts::kNewDocument);
        window_.window->setWindowTitle(texts::kCaption);
        external_->Forget();
    } else {
        ShowName();
        external_->Remember(path, StampOfName(path));
    }
    // Has to come last, because ShowName clears the flag. The restored text is not in the file
    // yet, and without the flag AskToSave would let it go without asking.
    window_.document.SetModified(true);
}

// Also clears the modified flag, so call it when the text matches the file, or set the flag again
// afterwards as ShowRecovered does. The status bar gets the full path and the title just the last
// part: "/home/u/a.txt" is titled with "a.txt".
void TDocuments::ShowName() {
    window_.status_bar.SetPanelText(1, DisplayFileName(window_.document.FileName()));
    window_.document.SetModified(false);
    window_.window->setWindowTitle(
        texts::kCaptionWithFile +
        DisplayFileName(QFileInfo(window_.document.FileName()).fileName()));
}

bool TDocuments::IsReadOnlyFile(const QString& path) const {
    return platform::IsReadOnly(path);
}

void TDocuments::WarnIfReadOnly() {
    if (IsReadOnlyFile(window_.document.FileName())) {
        window_.dialogs.Message(ReadOnlyWarning(window_.document.FileName()), kReadOnlyCaption,
                                MessageIcon::Information, MessageButtons::Ok);
    }
}

void TDocuments::ClearToNew() {
    window_.editor.Clear();
    window_.document.SetFormat(transform::FileFormat());
    window_.status_bar.SetPanelText(1, texts::kNewDocument);
    window_.document.SetFileName(QString());
    // Cleared after the editor is emptied, because the editor's change handler marks the document
    // modified.
    window_.document.SetModified(false);
    window_.window->setWindowTitle(texts::kCaption);
    Rebased(QString());
}

// Settles unsaved text before a command replaces it. For an unnamed modified document, Yes opens
// the save dialog; cancelling that, or refusing the overwrite in SaveFile, counts as Cancelled, so
// the command stops with the text still in the editor. An exception from the saving stops the
// command as well.
TDocuments::Leaving TDocuments::AskToSave(UnnamedSave unnamed) {
    if (!window_.document.Modified()) {
        return Leaving::NotModified;
    }
    switch (SaveChangesPrompt()) {
        case MessageAnswer::Yes:
            break;
        case MessageAnswer::No:
            return Leaving::NotSaved;
        default:
            return Leaving::Cancelled;
    }
    if (window_.document.FileName().isEmpty()) {
        if (!window_.dialogs.Execute(save_dialog_)) {
            return Leaving::Cancelled;
        }
        // The chosen file gets the text, but the document stays unnamed, so CreateExecute sees no
        // name when it goes on to the recent list.
        if (unnamed == UnnamedSave::WriteCopy) {
            return SaveFile(save_dialog_.file_name) ? Leaving::Saved : Leaving::Cancelled;
        }
        window_.document.SetFileName(save_dialog_.file_name);
    }
    return SaveFile(window_.document.FileName()) ? Leaving::Saved : Leaving::Cancelled;
}

void TDocuments::CreateExecute() {
    const bool named = !window_.document.FileName().isEmpty();
    const Leaving leaving = AskToSave(UnnamedSave::WriteCopy);
    if (leaving == Leaving::Cancelled) {
        return;
    }
    // A named document left by its own Yes or No does not go to the recent list; any other does.
    if (named && leaving != Leaving::NotModified) {
        ClearToNew();
        return;
    }
    window_.editor.Clear();
    window_.document.SetFormat(transform::FileFormat());
    window_.status_bar.SetPanelText(1, texts::kNewDocument);
    // Must run before the name is cleared two steps below, since it reads the name of the document
    // being left.
    recent_->AddRecentDocument(window_.document.FileName(), true);
    window_.document.SetFileName(QString());
    window_.document.SetModified(false);
    window_.window->setWindowTitle(texts::kCaption);
    Rebased(QString());
}

void TDocuments::Open1Click() {
    // Read before AskToSave, which may give an unnamed document its chosen name; afterwards the
    // two cases could not be told apart.
    const bool named = !window_.document.FileName().isEmpty();
    switch (AskToSave(UnnamedSave::TakeName)) {
        case Leaving::Cancelled:
            return;
        case Leaving::Saved:
            // A document that had its name goes to the recent list; one just named does not.
            if (named) {
                recent_->AddRecentDocument(window_.document.FileName(), true);
            }
            window_.status_bar.SetPanelText(1, texts::kNewDocument);
            // SaveFile leaves the flag set, so it is cleared here; otherwise cancelling the open
            // dialog would leave just-saved text marked as modified.
            window_.document.SetModified(false);
            break;
        case Leaving::NotSaved:
            // The modified flag stays set on purpose of this path: the old text remains in the
            // editor until a load succeeds, and after a cancelled open dialog it is still unsaved.
            recent_->AddRecentDocument(window_.document.FileName(), true);
            break;
        case Leaving::NotModified:
            break;
    }
    OpenWithDialog();
}

void TDocuments::OpenWithDialog() {
    if (!window_.dialogs.Execute(open_dialog_)) {
        return;
    }
    // The document takes the chosen name only once the file has loaded: a failed load must not
    // leave the old text bound to the other file, where the next save would overwrite it.
    const QString path = open_dialog_.file_name;
    // A refusal has already been explained to the user, and the current document keeps its text,
    // name and flag.
    if (!LoadFile(path)) {
        return;
    }
    // The name has to be set before ShowName and WarnIfReadOnly, which both read it from the
    // document.
    window_.document.SetFileName(path);
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::Save1Click() {
    if (window_.document.FileName().isEmpty()) {
        if (!window_.dialogs.Execute(save_dialog_)) {
            return;
        }
        window_.document.SetFileName(save_dialog_.file_name);
    }
    // ShowName clears the modified flag, so it runs only after a completed save; a refused or
    // failed one leaves the text marked as unsaved.
    if (SaveFile(window_.document.FileName())) {
        ShowName();
    }
}

void TDocuments::SaveAs1Click() {
    if (!window_.dialogs.Execute(save_dialog_)) {
        return;
    }
    window_.document.SetFileName(save_dialog_.file_name);
    if (SaveFile(window_.document.FileName())) {
        ShowName();
    }
}

// Exports a copy of the selection: the document's own name, modified flag and recovery base do not
// change, and SaveFile is not involved.
void TDocuments::SVT1Click() {
    if (!window_.dialogs.Execute(save_dialog_)) {
        return;
    }
    const std::string selected = window_.editor.SelText();
    Formats().ConfirmEncodable(selected, window_.editor.SelStart());
    // Every line of the selection ends with a break, the last one too.
    transform::FileFormat format = window_.document.Format();
    // Set on a local copy, so the document's own format keeps its setting for the next ordinary
    // save.
    format.final_break = true;
    // An empty selection gives an empty file; it bypasses the encoder, where the final break asked
    // for above could otherwise add a line.
    WriteWholeFile(save_dialog_.file_name,
                   selected.empty() ? std::string() : EncodeDocumentText(selected, format));
}

// Appends another file's text to the current document, which keeps its own name and format.
// Install is not used, since the recovery and the external watch must stay with the current file.
void TDocuments::TextFromFileClick() {
    if (!window_.dialogs.Execute(open_dialog_)) {
        return;
    }
    const QString path = open_dialog_.file_name;
    // The text is read and added: several copies at once.
    constexpr int kCopies = 3;
    if (const platform::FileStamp stamp = StampOfName(path);
        stamp.exists && !FitsInMemory(path, stamp.size, kCopies)) {
        return;
    }
    // Has to be a named string: JoinedLines returns a view into it, which is used until the last
    // Add returns.
    const std::string bytes = ReadDocumentFile(path).text;
    TRichEditStrings& lines = window_.editor.Lines();
    lines.Add(kInsertSeparator);
    lines.Add(JoinedLines(bytes));
}

void TDocuments::Quit1Click() {
    window_.window->close();
}

// A cancelled prompt, save dialog or overwrite question keeps the window open. After a save the
// recovery has already been rebased by SaveFile, so discarding is needed only for an explicit No.
bool TDocuments::FormCloseQuery() {
    loading_->Cancel();
    switch (AskToSave(UnnamedSave::TakeName)) {
        case Leaving::Cancelled:
            return false;
        case Leaving::NotSaved:
            // The user's own No gives the text up: nothing offers it again.
            recovery_->Discard();
            return true;
        default:
            return true;
    }
}

// The editor holds one document, so the first dropped file is opened and the others are ignored.
void TDocuments::WMDropFiles(const QStringList& files) {
    if (!files.isEmpty()) {
        OpenDroppedFile(files.front());
    }
}

void TDocuments::OpenDroppedFile(const QString& path) {
    OpenAskingToSave(path);
}

// Expects unsaved text to be settled already, as OpenAskingToSave does. The name changes only
// after a successful load, for the same reason as in OpenWithDialog.
void TDocuments::LoadAndShow(const QString& path) {
    if (!LoadFile(path)) {
        return;
    }
    window_.document.SetFileName(path);
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::OpenAskingToSave(const QString& path) {
    if (AskToSave(UnnamedSave::TakeName) != Leaving::Cancelled) {
        LoadAndShow(path);
    }
}

void TDocuments::OpenCommandLineFile(const QString& given, TFileReadAhead* ahead) {
    // A relative name means nothing to the browser of a preview, nor to the recent list at a later
    // start from another directory.
    const QString path = platform::AbsoluteFileName(given);
    // Set before the file is read, so that a name with no file behind it stays with the document
    // for the first save.
    window_.document.SetFileName(path);
    window_.status_bar.SetPanelText(1, DisplayFileName(path));
    // The read-ahead is used only if it has started on this very path; otherwise the file is read
    // here in one go.
    if (ahead != nullptr && ahead->Started() && ahead->Path() == path) {
        // Begin takes over and this method returns at once. The callback holds its own copy of the
        // path, because the local one is gone if the callback runs later.
        loading_->Begin(*ahead, path, [this, path] { ShowCommandLineFile(path); });
        return;
    }
    try {
        if (!LoadFile(path)) {
            return;
        }
    } catch (...) {
        // The name is settled before the exception goes on to the caller, so the document is not
        // left bound to an existing file whose text was never loaded.
        CommandLineFileNotRead(path);
        throw;
    }
    ShowCommandLineFile(path);
}

void TDocuments::CommandLineFileNotRead(const QString& path) {
    if (StampOfName(path).exists) {
        window_.document.SetFileName(QString());
        window_.status_bar.SetPanelText(1, texts::kNewDocument);
    }
}

// Finishes both ways of loading, directly or as the callback given to loading_. The status bar
// already shows the path from OpenCommandLineFile, so only the flag, the title and the read-only
// warning remain.
void TDocuments::ShowCommandLineFile(const QString& path) {
    window_.document.SetModified(false);
    window_.window->setWindowTitle(texts::kCaptionWithFile +
                                   DisplayFileName(QFileInfo(path).fileName()));
    WarnIfReadOnly();
}

void TDocuments::ViewText1Click() {
    // The editor hands out its selection as bytes, which have to be converted before a dialog can
    // show them.
    window_.dialogs.Message(FromAnsi(window_.editor.SelText()), kViewSelectionCaption,
                            MessageIcon::Information, MessageButtons::Ok);
}

void TDocuments::FullInfo1Click() {
    window_.editor.SetSelText(ToAnsi(texts::kProductLine));
}

void TDocuments::SetAttrRO1Click() {
    const QString& path = window_.document.FileName();
    if (!platform::FileExists(path)) {
        window_.dialogs.Message(kAttributeError, kAttributeErrorCaption, MessageIcon::Error,
                                MessageButtons::Ok);
        return;
    }
    // Toggles the attribute: a read-only file becomes writable and a writable one read-only.
    platform::SetReadOnly(path, !IsReadOnlyFile(path));
    // Comes after the change, so that external_ learns of the file's new state as this program's
    // own doing.
    external_->ChangedHere(path);
}
