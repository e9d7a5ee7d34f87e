#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "platform/safe_file.h"
#include "ui/setting_keys.h"

// The settings file main.ini. Every read looks at the file, and every write goes to it at once,
// keeping all its other sections, keys and lines. The file's text is read again only when the
// file has changed since the last look, so that the keys read at start-up cost one read of it.
// Reading never fails (a missing file, key or unreadable value gives the key's default); a write
// that fails throws, and so does a write over a file that cannot be read, which is then kept as it
// is. The keys are the table of app/setting_keys.h.
class SettingsStore {
public:
    explicit SettingsStore(QString path) : path_(std::move(path)) {}

    const QString& FileName() const { return path_; }

    bool Read(const setting::Key<bool>& key) const;
    int Read(const setting::Key<int>& key) const;
    QString Read(const setting::TextKey& key) const;

    void Write(const setting::Key<bool>& key, bool value);
    void Write(const setting::Key<int>& key, int value);
    void Write(const setting::TextKey& key, const QString& value);

    // Throws why the file cannot be read (not a regular file, too large, no access), so that
    // start-up can say so once while the reads give the defaults.
    void ThrowIfUnreadable() const;

private:
    // The file's text; empty for a missing file. Throws when the file cannot be read.
    const std::string& Text() const;
    // The key's value; nothing when the key, or a readable file, is missing.
    std::optional<std::string> Value(const char* section, const char* name) const;
    std::optional<int> Integer(const char* section, const char* name) const;
    void WriteValue(const char* section, const char* name, const std::string& value);

    QString path_;
    mutable bool looked_ = false;
    mutable platform::FileStamp stamp_;
    mutable std::string text_;
    mutable std::exception_ptr error_;  // why the file could not be read, kept for each look
};
