#pragma once

#include <QString>
#include <QStringList>

// The directory where main.ini, Links.txt, plug-ins and the temporary pages live, with a trailing
// separator: the executable's own directory, so that a build tree or an unpacked folder works as
// a portable program, or the per-user data directory when the executable's is not writable.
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
