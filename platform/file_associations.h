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
// it (an entry whose program cannot be found does not count), is the program's desktop entry
// with a command that opens a file with `program`: the one Associate writes, or the older form,
// the path as it is. Never fails: what cannot be read is not associated.
bool IsAssociated(const QString& ext, const QString& program);

// The same, asked of the desktop itself (`xdg-mime query default`) where it can be asked, to
// check what a write achieved; where it cannot, IsAssociated.
bool DesktopOpensWith(const QString& ext, const QString& program);

// Makes the program's desktop entry, for `program`, the default for the type of `ext`. A
// program whose path a desktop entry can only name in quotes (a blank, a quote, "$", "%", ...)
// is started through a launcher script of ours in the user's data directory, so that the entry
// names a plain path.
void Associate(const QString& ext, const QString& program);

// Takes the program's desktop entry out of the defaults for the type of `ext`, so that the
// desktop's own choice applies again; other programs' defaults stay.
void Restore(const QString& ext);

}  // namespace platform
