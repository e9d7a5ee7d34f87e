#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/file_associations.h"

namespace platform {
namespace {

const QString kDefaultsGroup = QStringLiteral("[Default Applications]");
const QString kOwnTypePrefix = QStringLiteral("text/x-orvanel-");
const QString kPackageName = QStringLiteral("orvanel.xml");

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw std::runtime_error((path + ": " + reason).toStdString());
}

QString EntryId() {
    return QString::fromLatin1(kDesktopEntryId);
}

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString MimeDir() {
    return DataHome() + QStringLiteral("/mime");
}

QString MimeappsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

QString EntryPath() {
    return DataHome() + QStringLiteral("/applications/") + EntryId();
}

// Where the launcher lies: beside the program's other files of the user.
QString LauncherPath() {
    return DataHome() + QStringLiteral("/Orvanel/orvanel-open");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Through a temporary file and a rename: a failed write leaves the old file whole.
void WriteAll(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        Fail(dir, QStringLiteral("cannot create the directory"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Fail(path, file.errorString());
    }
}

QString OwnType(const QString& ext) {
    return kOwnTypePrefix + ext;
}

// --- The desktop entry: its string escapes and the quoting of its Exec key.

QString EscapeString(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

QString UnescapeString(const QString& value) {
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
            case 's':
                plain += ' ';
                break;
            case 'n':
                plain += '\n';
                break;
            case 't':
                plain += '\t';
                break;
            case 'r':
                plain += '\r';
                break;
            default:
                plain += value[i];
        }
    }
    return plain;
}

// The program's path as one argument of an Exec key: a literal percent sign is doubled, and a
// path with a character the desktop-entry rules reserve is quoted, with the characters that
// keep a meaning inside quotes escaped, so that no path can add to or change the command.
QString ExecArgument(QString path) {
    path.replace('%', QStringLiteral("%%"));
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote =
        std::any_of(path.begin(), path.end(), [](QChar c) { return kReserved.contains(c); });
    if (!quote) {
        return path;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

QString OpenCommand(const QString& program) {
    return ExecArgument(program) + QStringLiteral(" %f");
}

// A path the desktop takes as it stands. The desktop's own query (xdg-mime) reads the first
// word of an Exec key as the program and skips an entry whose program it cannot find, so a
// quoted path, or one with a doubled percent sign, never opens anything there.
bool NamesItselfPlainly(const QString& program) {
    return ExecArgument(program) == program;
}

// A small shell script that starts `program` with the file it is given. It lets an entry name
// the program plainly whatever characters the program's own path holds.
QByteArray LauncherScript(const QString& program) {
    QString quoted = program;
    quoted.replace('\'', QStringLiteral("'\\''"));
    return QStringLiteral(
               "#!/bin/sh\n"
               "# Written by Orvanel's file associations: starts the editor with the file given.\n"
               "exec '%1' \"$@\"\n")
        .arg(quoted)
        .toUtf8();
}

// What the entry's Exec key is for `program`: the program itself when it names itself plainly,
// otherwise the launcher.
QString EntryCommand(const QString& program) {
    return OpenCommand(NamesItselfPlainly(program) ? program : LauncherPath());
}

// Whether the Exec key `exec` of our entry opens a file with `program`: the command written for
// it, the older form with the path as it is, or the launcher when it starts that program.
bool OpensWith(const QString& exec, const QString& program) {
    if (exec == OpenCommand(program) || exec == program + QStringLiteral(" %f")) {
        return true;
    }
    return exec == OpenCommand(LauncherPath()) &&
           ReadAll(LauncherPath()) == LauncherScript(program);
}

QByteArray DesktopEntry(const QString& program) {
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Orvanel\n"
                             "Exec=%1\n"
                             "Icon=orvanel\n"
                             "NoDisplay=true\n")
                             .arg(EscapeString(EntryCommand(program)));
    return text.toUtf8();
}

// The Exec key of the entry's main group, unescaped; nothing when it has none.
std::optional<QString> ExecOf(const QString& entry_path) {
    const QStringList lines = QString::fromUtf8(ReadAll(entry_path)).split('\n');
    bool in_main_group = false;
    for (QString line : lines) {
        line.remove('\r');
        if (line.startsWith('[')) {
            in_main_group = line.trimmed() == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (in_main_group && equals > 0 && line.left(equals).trimmed() == QStringLiteral("Exec")) {
            QString value = line.mid(equals + 1);
            while (value.startsWith(' ')) {
                value.remove(0, 1);
            }
            return UnescapeString(value);
        }
    }
    return std::nullopt;
}

// The file of a desktop entry id in the data directories, the user's first; a vendor prefix
// ("vendor-name.desktop") may also be a subdirectory.
QString FindEntry(const QString& id) {
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString applications = dir + QStringLiteral("/applications/");
        QStringList candidates{applications + id};
        const qsizetype dash = id.indexOf('-');
        if (dash > 0) {
            candidates.append(applications + id.left(dash) + '/' + id.mid(dash + 1));
        }
        for (const QString& path : candidates) {
            if (QFileInfo(path).isFile() && QFileInfo(path).isReadable()) {
                return path;
            }
        }
    }
    return {};
}

// Whether an entry's program can be started, as xdg-mime decides it: the first word of its Exec
// key (read as the shell's `read` reads it, a backslash escaping the next character) is an
// executable file, or the name of one on the PATH.
bool EntryProgramRuns(const QString& entry_path) {
    const std::optional<QString> exec = ExecOf(entry_path);
    if (!exec) {
        return false;
    }
    QString first;
    bool escaped = false;
    for (const QChar c : exec->trimmed()) {
        if (escaped) {
            first += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c.isSpace()) {
            break;
        } else {
            first += c;
        }
    }
    const QString path = first.contains('/') ? first : QStandardPaths::findExecutable(first);
    const QFileInfo program(path);
    return !first.isEmpty() && program.isFile() && program.isExecutable();
}

// --- mimeapps.list and the lists read after it.

QString FirstEntry(const QString& value) {
    return value.section(';', 0, 0).trimmed();
}

QString KeyOf(const QString& line) {
    const qsizetype equals = line.indexOf('=');
    return equals > 0 ? line.left(equals).trimmed() : QString();
}

// The first entry of the first line for `type` in a group of defaults. Like xdg-mime, a line
// counts only when it starts with the type and an equals sign.
QString FirstDefault(const QString& list_path, const QString& type) {
    bool in_defaults = false;
    for (QString line : QString::fromUtf8(ReadAll(list_path)).split('\n')) {
        line.remove('\r');
        if (line.startsWith('[')) {
            in_defaults = line.startsWith(kDefaultsGroup);
        } else if (in_defaults && line.startsWith(type + '=')) {
            return FirstEntry(line.mid(type.size() + 1));
        }
    }
    return {};
}

// The first entry of the first line for `type` anywhere in the file.
QString FirstListed(const QString& list_path, const QString& type) {
    for (QString line : QString::fromUtf8(ReadAll(list_path)).split('\n')) {
        line.remove('\r');
        if (line.startsWith(type + '=')) {
            return FirstEntry(line.mid(type.size() + 1));
        }
    }
    return {};
}

QStringList DesktopPrefixes(const char* variable, bool lower_case) {
    QStringList prefixes;
    for (const QString& desktop : qEnvironmentVariable(variable).split(':', Qt::SkipEmptyParts)) {
        prefixes.append(lower_case ? desktop.toLower() + '-' : desktop);
    }
    prefixes.append(QString());
    return prefixes;
}

// The default program for a type, in the order `xdg-mime query default` looks: the
// mimeapps.list files of the configuration directories and then of the data directories'
// "applications" (each first in its desktop-specific form), taking a line's first entry when
// that entry exists and its program runs; then defaults.list and mimeinfo.cache. Its last resort,
// any entry that lists the type, cannot name ours: our entry lists no types.
QString DefaultFor(const QString& type) {
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList data_dirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : data_dirs) {
        dirs.append(dir + QStringLiteral("/applications"));
    }
    for (const QString& dir : dirs) {
        for (const QString& prefix : DesktopPrefixes("XDG_CURRENT_DESKTOP", true)) {
            const QString id =
                FirstDefault(dir + '/' + prefix + QStringLiteral("mimeapps.list"), type);
            if (!id.isEmpty() && EntryProgramRuns(FindEntry(id))) {
                return id;
            }
        }
    }
    for (const QString& dir : data_dirs) {
        for (const QString& prefix : DesktopPrefixes("XDG_MENU_PREFIX", false)) {
            for (const QString& name :
                 {QStringLiteral("defaults.list"), QStringLiteral("mimeinfo.cache")}) {
                const QString id =
                    FirstListed(dir + QStringLiteral("/applications/") + prefix + name, type);
                if (!id.isEmpty()) {
                    return id;
                }
            }
        }
    }
    return {};
}

bool IsGroupHeader(const QByteArray& line) {
    return line.startsWith('[');
}

bool IsDefaultsHeader(const QByteArray& line) {
    return line.startsWith(kDefaultsGroup.toUtf8());
}

// Where a new line for a type goes: after the last non-blank line of the first group of
// defaults; -1 when the file has none.
qsizetype PlaceForNewDefault(const QList<QByteArray>& lines) {
    qsizetype place = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (place < 0) {
            if (IsDefaultsHeader(lines[i])) {
                place = i + 1;
            }
        } else if (IsGroupHeader(lines[i])) {
            break;
        } else if (!lines[i].trimmed().isEmpty()) {
            place = i + 1;
        }
    }
    return place;
}

// Rewrites the user's defaults for `type`: our entry is taken out of every line for the type
// (blanks around the equals sign allowed, as desktop files allow them), and put first on the
// first line when `ours` is set. Every other line stays byte for byte.
void SetOurDefault(const QString& type, bool ours) {
    const QString path = MimeappsPath();
    const QByteArray old_bytes = ReadAll(path);
    QList<QByteArray> lines = old_bytes.split('\n');
    if (old_bytes.isEmpty() || old_bytes.endsWith('\n')) {
        lines.removeLast();
    }
    const qsizetype place = PlaceForNewDefault(lines);
    bool in_defaults = false;
    bool placed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsGroupHeader(lines[i])) {
            in_defaults = IsDefaultsHeader(lines[i]);
            continue;
        }
        const QString line = QString::fromUtf8(lines[i]).remove('\r');
        if (!in_defaults || KeyOf(line) != type) {
            continue;
        }
        QStringList entries;
        for (const QString& entry : line.mid(line.indexOf('=') + 1).split(';')) {
            if (!entry.trimmed().isEmpty() && entry.trimmed() != EntryId()) {
                entries.append(entry.trimmed());
            }
        }
        if (ours && !placed) {
            entries.prepend(EntryId());
            placed = true;
        }
        if (entries.isEmpty()) {
            lines.removeAt(i--);
            continue;
        }
        const QByteArray ending = lines[i].endsWith('\r') ? "\r" : "";
        lines[i] = (type + '=' + entries.join(';') + ';').toUtf8() + ending;
    }
    if (ours && !placed) {
        const QByteArray line = (type + '=' + EntryId() + ';').toUtf8();
        if (place < 0) {
            lines.append(kDefaultsGroup.toUtf8());
            lines.append(line);
        } else {
            lines.insert(place, line);
        }
    }
    QByteArray new_bytes = lines.join('\n');
    if (!lines.isEmpty()) {
        new_bytes += '\n';
    }
    if (new_bytes != old_bytes) {
        WriteAll(path, new_bytes);
    }
}

// --- The program's own MIME package, for extensions the database knows no type for.

QStringList DeclaredExtensions(const QByteArray& package) {
    QStringList extensions;
    QXmlStreamReader reader(package);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name() == QStringLiteral("mime-type")) {
            const QString type = reader.attributes().value(QStringLiteral("type")).toString();
            if (type.startsWith(kOwnTypePrefix)) {
                extensions.append(type.mid(kOwnTypePrefix.size()));
            }
        }
    }
    return extensions;
}

QByteArray Package(const QStringList& extensions) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-info"));
    for (const QString& ext : extensions) {
        writer.writeStartElement(QStringLiteral("mime-type"));
        writer.writeAttribute(QStringLiteral("type"), OwnType(ext));
        writer.writeTextElement(QStringLiteral("comment"), ext + QStringLiteral(" file"));
        writer.writeEmptyElement(QStringLiteral("sub-class-of"));
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
        // Below the usual weight: a type the shared database learns later takes precedence.
        writer.writeEmptyElement(QStringLiteral("glob"));
        writer.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + ext);
        writer.writeAttribute(QStringLiteral("weight"), QStringLiteral("10"));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

void UpdateMimeDatabase(const QString& mime_dir) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty()) {
        return;
    }
    QProcess process;
    process.start(tool, {mime_dir});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        Fail(mime_dir, QStringLiteral("update-mime-database failed"));
    }
}

// The type of `ext` as the program declares it, when that is the type it has.
void DeclareOwnType(const QString& ext, const QString& type) {
    if (type != OwnType(ext)) {
        return;
    }
    const QString path = MimeDir() + QStringLiteral("/packages/") + kPackageName;
    QStringList extensions = DeclaredExtensions(ReadAll(path));
    if (extensions.contains(ext)) {
        return;
    }
    extensions.append(ext);
    WriteAll(path, Package(extensions));
    UpdateMimeDatabase(MimeDir());
}

}  // namespace

QString FileTypeOf(const QString& ext) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + ext,
                                                           QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : OwnType(ext);
}

bool IsAssociated(const QString& ext, const QString& program) {
    if (DefaultFor(FileTypeOf(ext)) != EntryId()) {
        return false;
    }
    const std::optional<QString> exec = ExecOf(FindEntry(EntryId()));
    return exec && OpensWith(*exec, program);
}

bool DesktopOpensWith(const QString& ext, const QString& program) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) {
        return IsAssociated(ext, program);
    }
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), FileTypeOf(ext)});
    if (!query.waitForFinished(30000) || query.exitStatus() != QProcess::NormalExit) {
        return false;
    }
    if (QString::fromUtf8(query.readAllStandardOutput()).trimmed() != EntryId()) {
        return false;
    }
    const std::optional<QString> exec = ExecOf(FindEntry(EntryId()));
    return exec && OpensWith(*exec, program);
}

void Associate(const QString& ext, const QString& program) {
    const QString type = FileTypeOf(ext);
    DeclareOwnType(ext, type);
    if (!NamesItselfPlainly(program)) {
        const QByteArray script = LauncherScript(program);
        if (ReadAll(LauncherPath()) != script) {
            WriteAll(LauncherPath(), script);
        }
        if (!QFile::setPermissions(LauncherPath(),
                                   QFile::permissions(LauncherPath()) | QFileDevice::ExeOwner |
                                       QFileDevice::ExeGroup | QFileDevice::ExeOther)) {
            Fail(LauncherPath(), QStringLiteral("cannot make the launcher executable"));
        }
    }
    const QByteArray entry = DesktopEntry(program);
    if (ReadAll(EntryPath()) != entry) {
        WriteAll(EntryPath(), entry);
    }
    SetOurDefault(type, true);
}

void Restore(const QString& ext) {
    const QString type = FileTypeOf(ext);
    DeclareOwnType(ext, type);
    SetOurDefault(type, false);
}

}  // namespace platform
