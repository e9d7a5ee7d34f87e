#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "platform/safe_file.h"

// The settings file main.ini. Every read looks at the file, and every write goes to it at once,
// keeping all its other sections, keys and lines. The file's text is read again only when the
// file has changed since the last look, so that the keys read at start-up cost one read of it.
// Reading never fails (a missing file, key or unreadable value gives the default); a write that
// fails throws, and so does a write over a file that cannot be read, which is then kept as it is.
class SettingsStore {
public:
    explicit SettingsStore(QString path) : path_(std::move(path)) {}

    const QString& FileName() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Throws why the file cannot be read (not a regular file, too large, no access), so that
    // start-up can say so once while the reads give the defaults.
    void ThrowIfUnreadable() const;

private:
    // The file's text; empty for a missing file. Throws when the file cannot be read.
    const std::string& Text() const;
    // The key's value; nothing when the key, or a readable file, is missing.
    std::optional<std::string> Value(const QString& section, const QString& key) const;

    QString path_;
    mutable bool looked_ = false;
    mutable platform::FileStamp stamp_;
    mutable std::string text_;
    mutable std::exception_ptr error_;  // why the file could not be read, kept for each look
};
