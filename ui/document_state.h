#pragma once

#include <QObject>
#include <QString>

#include "transform/file_format.h"

// What the document is besides its text: the file it is bound to, whether it changed since it
// was last loaded or saved, and the form of its file (encoding, mark, line breaks). One owner
// for all three, so that whatever shows or uses them learns of every change from one event.
class TDocumentState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The full path; empty for a document without a file.
    const QString& FileName() const { return file_name_; }
    bool Modified() const { return modified_; }
    const transform::FileFormat& Format() const { return format_; }
    // The file's breaks were of more than one kind; Format() holds the most frequent.
    bool MixedBreaks() const { return mixed_breaks_; }
    // Why the file was read as its bytes, when it was; empty otherwise.
    const QString& FormatNote() const { return format_note_; }

    void SetFileName(const QString& path);
    void SetModified(bool modified);
    void SetFormat(const transform::FileFormat& format, bool mixed_breaks = false,
                   const QString& note = QString());

signals:
    // The name, the flag or the format changed.
    void Changed();

private:
    QString file_name_;
    bool modified_ = false;
    transform::FileFormat format_;
    bool mixed_breaks_ = false;
    QString format_note_;
};
