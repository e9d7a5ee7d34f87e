#pragma once

#include <QString>

// Which program opens files of an extension, on the freedesktop model: the extension's MIME
// type, the program's desktop entry in the user's data directory (its command and icon), and
// the user's mimeapps.list naming that entry as the type's default. Every file is written
// through a temporary file and a rename; a write that fails throws std::runtime_error.
namespace platform {

// The desktop entry that stands for the program, in $XDG_DATA_HOME/applications.
inline constexpr char kDesktopEntryId[] = "orvanel-open.desktop";

// The MIME type of files named *.ext: the shared MIME database's, or where it knows none, the
// type the program declares for it in its own user-level MIME package.
QString FileTypeOf(const QString& ext);

// Whether the desktop's default for the type of `ext`, found as `xdg-mime query default` finds
// it, is the program's desktop entry with exactly the command that opens a file with `program`
// (or its older form, the path unquoted). Never fails: what cannot be read is not associated.
bool IsAssociated(const QString& ext, const QString& program);

// Makes the program's desktop entry, for `program`, the default for the type of `ext`.
void Associate(const QString& ext, const QString& program);

// Takes the program's desktop entry out of the defaults for the type of `ext`, so that the
// desktop's own choice applies again; other programs' defaults stay.
void Restore(const QString& ext);

}  // namespace platform
