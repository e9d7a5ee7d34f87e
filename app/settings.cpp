/*
 * Keeps an ini file's text in memory and answers typed reads and writes from it. Reads go through
 * Value to Text, which stamps the file on each call and reads it again when the stamp differs from
 * the remembered one. A write changes one key in that text, puts the whole text back on disk and
 * then renews the remembered text and stamp.
 */
#include "app/settings.h"

#include <stdexcept>

#include "app/ansi.h"
#include "app/file_io.h"
#include "app/ini_text.h"

const std::string& SettingsStore::Text() const {
    const platform::FileStamp stamp = platform::StampOf(FileNameBytes(path_).toStdString());
    if (!looked_ || stamp != stamp_) {
        // The stamp is stored before the read, so a failure is remembered with it: later calls
        // throw again without opening the file until its stamp changes.
        looked_ = true;
        stamp_ = stamp;
        text_.clear();
        error_.clear();
        if (stamp.exists) {
            try {
                text_ = ReadWholeFile(path_, kOwnFileLimit);
            } catch (const std::runtime_error& error) {
                error_ = error.what();
            }
        }
    }
    if (!error_.empty()) {
        throw std::runtime_error(error_);
    }
    return text_;
}

void SettingsStore::ThrowIfUnreadable() const {
    Text();
}

std::optional<std::string> SettingsStore::Value(const QString& section, const QString& key) const {
    try {
        return ini::Find(Text(), ToAnsi(section), ToAnsi(key));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

QString SettingsStore::ReadString(const QString& section, const QString& key,
                                  const QString& fallback) const {
    const auto value = Value(section, key);
    return value ? FromAnsi(*value) : fallback;
}

int SettingsStore::ReadInteger(const QString& section, const QString& key, int fallback) const {
    const auto value = Value(section, key);
    if (!value) {
        return fallback;
    }
    return ini::ParseInteger(*value).value_or(fallback);
}

bool SettingsStore::ReadBool(const QString& section, const QString& key, bool fallback) const {
    // A stored 2 reads as true and 0 as false; text that does not parse as a number gives the
    // fallback, as a missing key does.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString& section, const QString& key, const QString& value) {
    // A file that exists but cannot be read is not replaced by one that holds this key alone.
    std::string text = ini::Set(Text(), ToAnsi(section), ToAnsi(key), ToAnsi(value));
    // A throw here leaves stamp_ and text_ as they were before the write.
    WritePrivateFile(path_, text);
    // What was just written is what the next read would find.
    stamp_ = platform::StampOf(FileNameBytes(path_).toStdString());
    text_ = std::move(text);
}

void SettingsStore::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
