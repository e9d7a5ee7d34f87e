/*
 * Maps typed keys to text in an INI file through one cached copy of that file. Reads pass through
 * Value to Text, which reloads the copy when the file's stamp differs from the remembered one.
 * Writes pass through WriteValue, which edits the copy, saves it whole, then refreshes stamp and
 * text together.
 */
#include "ui/settings.h"

#include <stdexcept>

#include "ui/ansi.h"
#include "ui/file_io.h"
#include "ui/ini_text.h"

const std::string& SettingsStore::Text() const {
    const platform::FileStamp stamp = platform::StampOf(FileNameBytes(path_).toStdString());
    if (!looked_ || stamp != stamp_) {
        looked_ = true;
        // The stamp is taken before the read, so a change made during the read shows as a new
        // stamp at the next look.
        stamp_ = stamp;
        text_.clear();
        error_ = nullptr;
        if (stamp.exists) {
            try {
                text_ = ReadWholeFile(path_, kOwnFileLimit);
            } catch (const std::runtime_error&) {
                // A failed read is remembered like a good one: each look rethrows it without
                // opening the file again, until the stamp changes.
                error_ = std::current_exception();
            }
        }
    }
    if (error_) {
        std::rethrow_exception(error_);
    }
    return text_;
}

void SettingsStore::ThrowIfUnreadable() const {
    Text();
}

std::optional<std::string> SettingsStore::Value(const char* section, const char* name) const {
    try {
        return ini::Find(Text(), section, name);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::optional<int> SettingsStore::Integer(const char* section, const char* name) const {
    const auto value = Value(section, name);
    return value ? ini::ParseInteger(*value) : std::nullopt;
}

bool SettingsStore::Read(const setting::Key<bool>& key) const {
    // Any nonzero integer reads as true, so 2 and -1 do as well as 1.
    return Integer(key.section, key.name).value_or(key.fallback ? 1 : 0) != 0;
}

int SettingsStore::Read(const setting::Key<int>& key) const {
    return Integer(key.section, key.name).value_or(key.fallback);
}

QString SettingsStore::Read(const setting::TextKey& key) const {
    const auto value = Value(key.section, key.name);
    return value ? FromAnsi(*value) : QString::fromLatin1(key.fallback);
}

void SettingsStore::WriteValue(const char* section, const char* name, const std::string& value) {
    // A file that exists but cannot be read is not replaced by one that holds this key alone.
    std::string text = ini::Set(Text(), section, name, value);
    // If this throws, text_ and stamp_ still describe the earlier look, so reads do not return a
    // value that was never saved.
    WritePrivateFile(path_, text);
    // What was just written is what the next read would find.
    stamp_ = platform::StampOf(FileNameBytes(path_).toStdString());
    text_ = std::move(text);
}

void SettingsStore::Write(const setting::Key<bool>& key, bool value) {
    WriteValue(key.section, key.name, value ? "1" : "0");
}

void SettingsStore::Write(const setting::Key<int>& key, int value) {
    WriteValue(key.section, key.name, std::to_string(value));
}

void SettingsStore::Write(const setting::TextKey& key, const QString& value) {
    WriteValue(key.section, key.name, ToAnsi(value));
}
