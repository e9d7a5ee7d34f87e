#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/recovery_journal.h"
#include "buffer/text_buffer.h"
#include "platform/safe_file.h"
#include "ui/window_parts.h"

class TDocuments;
namespace platform {
class JournalFile;
class FileCopy;
}  // namespace platform

// Keeps the unsaved state of the document in a recovery file, so that a crash, a kill or a lost
// display loses at most the last second or two of typing. The file is a journal of the edits
// against the text the document was loaded or saved as (buffer/recovery_journal.h), written a
// second after the first edit of a burst and flushed to the disk; a copy of the document's file
// is made beside it, a step at a time, so the text survives a change of the file as well. The
// journal is locked while the program runs; one that nobody holds was left by a program that is
// gone, and the next start offers it.
class TRecovery : public QObject {
public:
    // Keeps its files in `directory`; an empty one keeps nothing. `documents` shows a restored
    // text.
    TRecovery(const WindowParts& window, TDocuments& documents, QString directory);
    ~TRecovery() override;

    // The text is now what loading `path` in the document's present format gives (`path` empty:
    // the empty text of a new document), `length` bytes; `stamp` is the file's as it was read or
    // written. Whatever was kept is removed.
    void Rebase(const QString& path, const platform::FileStamp& stamp, std::int64_t length);
    // The user chose the format the next save writes: the document is unsaved even if its text
    // is the file's.
    void FormatChosen();
    // The user gave the text up: nothing is kept.
    void Discard();
    // Writes what is pending and flushes it to the disk.
    void Flush();
    // Makes the recovery hold the whole text, on the disk, before the file is written in place.
    void SecureWholeText();
    // The document's file was changed by someone else while the user keeps their text: it can no
    // longer be the base of the edits.
    void BaseChangedOnDisk();

    // Offers each recovery left by a program that is gone, until one is restored.
    void OfferAtStartUp();

    // While one lives, changes of the text are not edits to keep (a load, a restore).
    class Suspended {
    public:
        explicit Suspended(TRecovery& recovery) : recovery_(recovery) { ++recovery_.suspended_; }
        ~Suspended() { --recovery_.suspended_; }
        Suspended(const Suspended&) = delete;
        Suspended& operator=(const Suspended&) = delete;

    private:
        TRecovery& recovery_;
    };

    // Where the recovery is kept while the document is modified; empty otherwise.
    QString JournalPath() const;

private:
    void Edited(const buffer::Change& change);
    // Appends a record of what changed and has it written within the flush interval.
    void Keep(std::string_view record);
    void StartJournal();
    void CopyStep();
    void WriteSnapshot();
    void Failed(const std::exception& error);
    void RemoveFiles();
    // Offers one journal; true when its text was restored.
    bool Offer(const std::string& path);

    WindowParts window_;
    TDocuments& documents_;
    std::string directory_;
    buffer::journal::Base base_;
    std::unique_ptr<platform::JournalFile> journal_;
    std::unique_ptr<platform::FileCopy> copy_;
    std::string pending_;
    std::int64_t last_change_ns_ = 0;
    int suspended_ = 0;
    // A failure to write stops the keeping until the next load or save, and is said once.
    bool failed_ = false;
    QTimer flush_timer_;
    QTimer copy_timer_;
};
