/*
 * Turns changes of the editor's text into journal records and, at start-up, replays a journal that
 * was left behind. Edited and FormatChosen pass their records to Keep, which gathers them in
 * pending_ until the one-shot timer has Flush write and sync them; a second timer meanwhile copies
 * the base file. The recorded edits make sense only against the exact text base_ describes, so
 * Rebase has to follow a load or a save. A failure sets failed_, after which edits are ignored
 * until Rebase or a restore clears it.
 */
#include "app/recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <stdexcept>

#include "app/document_texts.h"
#include "app/documents.h"
#include "app/format_commands.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "platform/file_name.h"
#include "platform/recovery_file.h"
#include "ui/document_state.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

// A burst of typing reaches the disk this long after its first key at the latest.
constexpr int kFlushMs = 1000;
// The copy of the document's file goes on in steps this large, between the user's events.
constexpr std::size_t kCopyStep = 2u << 20;

const QString kJournalSuffix = QStringLiteral(".journal");
const std::string kCopySuffix = ".base";

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Leaves length and format at their defaults for the caller to fill in. Without a path the base
// counts as not existing, whatever the stamp says.
buffer::journal::Base BaseOf(const std::string& path, const platform::FileStamp& stamp) {
    buffer::journal::Base base;
    base.path = path;
    base.exists = stamp.exists && !path.empty();
    base.device = stamp.device;
    base.inode = stamp.inode;
    base.size = stamp.size;
    base.modified_ns = stamp.modified_ns;
    base.changed_ns = stamp.changed_ns;
    return base;
}

// Length and format belong to the loaded text and cannot be learned from a stamp, so they are
// copied over first; that leaves the path, existence and stamp to decide.
bool StillTheBase(const buffer::journal::Base& base) {
    buffer::journal::Base now = BaseOf(base.path, platform::StampOf(base.path));
    now.length = base.length;
    now.format = base.format;
    return now == base;
}

QString FromBytes(const std::string& bytes) {
    return platform::FileNameFromBytes(QByteArray::fromStdString(bytes));
}

// The text a load of the base gave: a save adds a line break after a last line that had none,
// which the text the edits apply to did not have.
std::optional<std::string> AsBaseText(std::string loaded, std::int64_t length) {
    // With a length of 10, a loaded text of 12 bytes ending in CR LF is cut to 10. One of 11 bytes
    // gives nothing, because the offsets of the edits would not fit it.
    const auto wanted = static_cast<std::size_t>(length);
    if (loaded.size() == wanted + 2 && loaded.ends_with("\r\n")) {
        loaded.resize(wanted);
    }
    if (loaded.size() != wanted) {
        return std::nullopt;
    }
    return loaded;
}

}  // namespace

TRecovery::TRecovery(const WindowParts& window, TDocuments& documents, QString directory)
    : window_(window), documents_(documents) {
    if (!directory.isEmpty()) {
        directory_ = FileNameBytes(QDir::cleanPath(directory)).toStdString();
    }
    flush_timer_.setSingleShot(true);
    flush_timer_.setInterval(kFlushMs);
    connect(&flush_timer_, &QTimer::timeout, this, [this] { Flush(); });
    copy_timer_.setInterval(0);
    connect(&copy_timer_, &QTimer::timeout, this, [this] { CopyStep(); });
    window_.editor.OnBytesChanged = [this](const buffer::Change& change) { Edited(change); };
}

TRecovery::~TRecovery() {
    // The hook holds `this`, so a change of the text after this object is gone must not find it
    // set.
    window_.editor.OnBytesChanged = nullptr;
}

QString TRecovery::JournalPath() const {
    return journal_ ? FromBytes(journal_->Path()) : QString();
}

// The format is taken from the document, which must have its new one before this call. failed_ is
// cleared last, so that trouble with removing the old files does not stop the keeping of the new
// text.
void TRecovery::Rebase(const QString& path, const platform::FileStamp& stamp, std::int64_t length) {
    RemoveFiles();
    base_ = BaseOf(path.isEmpty() ? std::string() : FileNameBytes(path).toStdString(), stamp);
    base_.length = length;
    base_.format = window_.document.Format();
    failed_ = false;
}

void TRecovery::Discard() {
    RemoveFiles();
}

void TRecovery::RemoveFiles() {
    // The timers stop before what they work on goes: CopyStep uses copy_ without a check.
    flush_timer_.stop();
    copy_timer_.stop();
    copy_.reset();
    pending_.clear();
    if (!journal_) {
        return;
    }
    const std::string path = journal_->Path();
    journal_.reset();
    try {
        // The copy goes first. If the journal went first and the program died in between, the copy
        // would stay for good, as OfferAtStartUp looks for names ending in ".journal" alone.
        platform::RemoveFile(path + kCopySuffix);
        platform::RemoveFile(path);
    } catch (const std::exception& error) {
        Failed(error);
    }
}

void TRecovery::Failed(const std::exception& error) {
    flush_timer_.stop();
    copy_timer_.stop();
    copy_.reset();
    pending_.clear();
    if (!failed_) {
        failed_ = true;
        window_.status_bar.ShowForAWhile(
            1, document_texts::RecoveryNotWritten(QString::fromLocal8Bit(error.what())));
    }
}

void TRecovery::Edited(const buffer::Change& change) {
    if (suspended_ > 0 || directory_.empty() || failed_) {
        return;
    }
    std::string inserted;
    inserted.reserve(change.inserted);
    // The change is already in the editor, so the new bytes are read back from there, chunk by
    // chunk. For 5 bytes inserted at 10, a chunk of 3 is taken whole, and the next, at 13, is cut
    // to 2. An empty chunk would keep the loop from ending.
    for (std::size_t at = change.offset; at < change.offset + change.inserted;) {
        const std::string_view chunk = window_.editor.ChunkAt(static_cast<int>(at));
        const std::size_t take = std::min(chunk.size(), change.offset + change.inserted - at);
        inserted.append(chunk.substr(0, take));
        at += take;
    }
    Keep(buffer::journal::EncodeEdit(change.offset, change.removed, inserted));
}

void TRecovery::FormatChosen() {
    if (suspended_ > 0 || directory_.empty() || failed_) {
        return;
    }
    Keep(buffer::journal::EncodeChosenFormat(window_.document.Format()));
}

void TRecovery::Keep(std::string_view record) {
    // The record can be queued before there is a journal: StartJournal writes the start record
    // straight to the file, so it still comes first.
    pending_ += record;
    last_change_ns_ = NowNs();
    if (!journal_) {
        try {
            StartJournal();
        } catch (const std::exception& error) {
            Failed(error);
            return;
        }
    }
    // A running timer is left alone. Starting it anew at each key would put the write off for as
    // long as the typing goes on; as it is, keys at 0, 400 and 900 ms are all written at about
    // 1000 ms.
    if (!flush_timer_.isActive()) {
        flush_timer_.start();
    }
}

void TRecovery::StartJournal() {
    platform::MakePrivateDirectory(directory_);
    // The time leads the name because OfferAtStartUp sorts by name. The process number and eight
    // random hex digits keep apart journals started in the same second.
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss"))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    const std::string path = directory_ + "/" + name.toStdString() + kJournalSuffix.toStdString();
    journal_ = platform::JournalFile::Create(path);
    journal_->Append(buffer::journal::EncodeStart(base_));
    if (base_.exists) {
        try {
            copy_ = std::make_unique<platform::FileCopy>(base_.path, path + kCopySuffix);
            copy_timer_.start();
        } catch (const std::runtime_error&) {
            // Without a copy the edits still apply to the file as long as it stays as it was.
        }
    }
}

void TRecovery::CopyStep() {
    try {
        if (!copy_->Step(kCopyStep)) {
            return;
        }
        copy_.reset();
        copy_timer_.stop();
        // Checked after the last step, so a change at any moment of the copying is noticed. Offer
        // uses the copy only if the journal holds the record added here, and so passes over a
        // half-made one.
        if (StillTheBase(base_)) {
            pending_ += buffer::journal::EncodeBaseCopied();
            Flush();
        } else {
            // The file changed while it was copied: the copy is no base, the text itself is.
            platform::RemoveFile(journal_->Path() + kCopySuffix);
            WriteSnapshot();
        }
    } catch (const std::exception& error) {
        Failed(error);
    }
}

void TRecovery::Flush() {
    flush_timer_.stop();
    if (!journal_ || pending_.empty()) {
        return;
    }
    try {
        // One time record closes each batch, from which Offer tells the user when the last change
        // was made.
        pending_ += buffer::journal::EncodeTime(last_change_ns_);
        journal_->Append(pending_);
        journal_->Sync();
        pending_.clear();
    } catch (const std::exception& error) {
        journal_.reset();
        Failed(error);
    }
}

void TRecovery::WriteSnapshot() {
    if (directory_.empty()) {
        return;
    }
    try {
        if (!journal_) {
            StartJournal();
        }
        // The whole text needs no base, so the copying ends, even if StartJournal began it just
        // above.
        copy_timer_.stop();
        copy_.reset();
        pending_ += buffer::journal::EncodeSnapshot(window_.editor.Text());
        last_change_ns_ = NowNs();
        Flush();
    } catch (const std::exception& error) {
        Failed(error);
    }
}

void TRecovery::SecureWholeText() {
    WriteSnapshot();
}

void TRecovery::BaseChangedOnDisk() {
    // No copy of a file that changed is to be made any more.
    base_.exists = false;
    WriteSnapshot();
}

void TRecovery::OfferAtStartUp() {
    if (directory_.empty()) {
        return;
    }
    const QDir directory(FromBytes(directory_));
    // The names begin with the time the journal was started: the newest is offered first.
    const QStringList names =
        directory.entryList({"*" + kJournalSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const std::string path = directory_ + "/" + FileNameBytes(*name).toStdString();
        bool restored = false;
        try {
            restored = Offer(path);
        } catch (const std::exception& error) {
            Failed(error);
        }
        if (restored) {
            return;
        }
    }
}

// True ends the round of offers. A journal that is deleted, put off or cannot be restored gives
// false, and the next older one is tried.
bool TRecovery::Offer(const std::string& path) {
    std::unique_ptr<platform::JournalFile> held = platform::JournalFile::Adopt(path);
    if (!held) {
        return false;
    }
    const std::optional<buffer::journal::Journal> journal = buffer::journal::Read(held->ReadAll());
    const std::string copy = path + kCopySuffix;
    if (!journal || (journal->edits.empty() && !journal->snapshot && !journal->chosen_format)) {
        // Started and cut before anything was kept: there is nothing to offer.
        held.reset();
        platform::RemoveFile(copy);
        platform::RemoveFile(path);
        return false;
    }
    const buffer::journal::Base& base = journal->base;
    const QString document =
        base.path.empty() ? texts::kNewDocument : DisplayFileName(FromBytes(base.path));
    // Nanoseconds to milliseconds. Zero means that no time was recorded, and the journal file's
    // own time of change stands in.
    const std::int64_t when_ms =
        journal->last_change_ns != 0
            ? journal->last_change_ns / 1'000'000
            : QFileInfo(FromBytes(path)).lastModified().toMSecsSinceEpoch();
    const bool changed = base.exists && !StillTheBase(base);
    QString text = document_texts::RecoveryFound(
        document, QDateTime::fromMSecsSinceEpoch(when_ms).toString("dd.MM.yyyy hh:mm:ss"));
    if (changed) {
        text += document_texts::kRecoveryFileChanged;
    }
    const int answer = window_.dialogs.Choose(
        text, texts::kMessageCaption, MessageIcon::Question,
        {document_texts::kRestore, document_texts::kDelete, document_texts::kLater});
    if (answer == 1) {
        held.reset();
        platform::RemoveFile(copy);
        platform::RemoveFile(path);
        return false;
    }
    // Any other answer leaves both files in place for a later start.
    if (answer != 0) {
        return false;
    }
    TRichEdit& memo = window_.editor;
    // The base is read in the format it was loaded or saved in, which detection need not find.
    const std::optional<transform::Encoding> encoding =
        base.format ? std::optional(base.format->encoding) : std::nullopt;
    // A finished copy comes first, then the file itself if it is unchanged. Otherwise the name
    // stays empty, and only a journal with a snapshot can still be restored.
    const QString base_file = journal->base_copied && platform::StampOf(copy).exists
                                  ? FromBytes(copy)
                                  : (!changed ? FromBytes(base.path) : QString());
    std::optional<DocumentFile> read;
    std::optional<std::string> start;
    {
        // The texts put into the editor below are not the user's edits; without this, Edited would
        // journal them against the old base_.
        const Suspended quiet(*this);
        // A whole text of an older journal needs the file only for its format.
        if (base.exists && !base_file.isEmpty() && (!journal->snapshot || !base.format)) {
            read = ReadDocumentFile(base_file, encoding);
        }
        if (journal->snapshot) {
            start = journal->snapshot;
        } else if (!base.exists) {
            start = std::string();
        } else if (read) {
            memo.Lines().LoadText(std::move(read->text));
            // The edits count offsets in the editor's form of the text, so the base is read back
            // from the editor, not used as it came from the file.
            start = AsBaseText(memo.Text(), base.length);
        }
        std::optional<std::string> recovered;
        if (start) {
            recovered = buffer::journal::Replay(*journal, std::move(*start));
        }
        if (!recovered) {
            // The document the program started with comes back as it was.
            if (window_.document.FileName().isEmpty()) {
                memo.Clear();
            } else {
                memo.Lines().LoadText(ReadDocumentFile(window_.document.FileName(),
                                                       window_.document.Format().encoding)
                                          .text);
            }
            window_.document.SetModified(false);
            window_.dialogs.Message(document_texts::RecoveryImpossible(document),
                                    texts::kMessageCaption, MessageIcon::Error, MessageButtons::Ok);
            return false;
        }
        // Undo goes back to the file's text, where there was one.
        memo.SetText(*recovered);
    }
    // The restored document is saved in its own form: the base's, or the one the user chose.
    if (read) {
        documents_.Formats().Loaded(*read);
    } else {
        window_.document.SetFormat(base.format.value_or(transform::FileFormat()));
    }
    if (journal->chosen_format) {
        window_.document.SetFormat(*journal->chosen_format);
    }
    // This removes the files of the session's own journal, so it must run before the adopted one
    // takes that place, or the restored text would lose its journal. Later edits go on in the
    // adopted file.
    RemoveFiles();
    journal_ = std::move(held);
    base_ = base;
    failed_ = false;
    documents_.ShowRecovered(base.path.empty() ? QString() : FromBytes(base.path));
    return true;
}
