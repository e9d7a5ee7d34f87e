#pragma once

#include <QString>

// The command line belongs to the program alone: its first argument is the file to open, and
// "--" before a name opens that name, whatever it looks like. Qt is given none of it, so that a
// file called "-reverse" opens rather than mirroring the window.
QString CommandLineFile(int argc, char** argv);
