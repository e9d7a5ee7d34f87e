#pragma once

#include <QString>

// The directory where main.ini, Links.txt, plug-ins and the temporary pages live, with a trailing
// separator: the executable's own directory, so that a build tree or an unpacked folder works as
// a portable program, or the per-user data directory when the executable's is not writable.
QString DetectProgramDir();
