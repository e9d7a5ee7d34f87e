#pragma once

#include <QString>

// The settings file main.ini. Nothing is cached: every read looks at the file, and every write
// goes to it at once, keeping all its other sections, keys and lines. Reading never fails (a
// missing file, key or unreadable value gives the default); a write that fails throws.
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

private:
    QString path_;
};
