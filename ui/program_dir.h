#pragma once

#include <QString>
#include <QStringList>

// The user's own data directory (~/.local/share/Orvanel), without a trailing separator.
QString UserDataDir();

// The directory where main.ini, Links.txt, plug-ins and the temporary pages live, with a trailing
// separator: the executable's own directory when it is the user's own (a build tree or an
// unpacked folder works as a portable program), else the per-user data directory, made for the
// user alone: an installed program, or a folder of someone else's or that others may write.
QString DetectProgramDir();

// The folders where an installed program's shipped files (the user's manual) lie: beside the
// executable's folder as the install lays it out, then where the build was configured to
// install them.
QStringList InstalledDataDirs();

// The full path of a file that ships with the program: the program directory is searched
// first, so that a build tree or an unpacked folder uses its own copy, then `data_dirs`.
// Empty when none holds it.
QString FindShippedFile(const QString& name, const QString& program_dir,
                        const QStringList& data_dirs);
