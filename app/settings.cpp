#include "app/settings.h"

#include <QFileInfo>
#include <optional>
#include <stdexcept>

#include "app/ansi.h"
#include "app/file_io.h"
#include "app/ini_text.h"

namespace {

std::optional<std::string> ReadValue(const QString& path, const QString& section,
                                     const QString& key) {
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    try {
        return ini::Find(ReadWholeFile(path), ToAnsi(section), ToAnsi(key));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

QString SettingsStore::ReadString(const QString& section, const QString& key,
                                  const QString& fallback) const {
    const auto value = ReadValue(path_, section, key);
    return value ? FromAnsi(*value) : fallback;
}

int SettingsStore::ReadInteger(const QString& section, const QString& key, int fallback) const {
    const auto value = ReadValue(path_, section, key);
    if (!value) {
        return fallback;
    }
    return ini::ParseInteger(*value).value_or(fallback);
}

bool SettingsStore::ReadBool(const QString& section, const QString& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString& section, const QString& key, const QString& value) {
    // A file that exists but cannot be read is not replaced by one that holds this key alone.
    const std::string current = QFileInfo::exists(path_) ? ReadWholeFile(path_) : std::string();
    WriteWholeFile(path_, ini::Set(current, ToAnsi(section), ToAnsi(key), ToAnsi(value)));
}

void SettingsStore::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
