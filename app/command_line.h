#pragma once

#include <QString>

// The command line belongs to the program alone: its first argument is the file to open, and
// "--" before a name opens that name, whatever it looks like. Qt is given none of it, so that a
// file called "-reverse" opens rather than mirroring the window.
QString CommandLineFile(int argc, char** argv);

// The arguments Qt is given: the program's name alone. They must live as long as the
// application object.
struct QtArguments {
    explicit QtArguments(char** argv) : argv{argv[0], nullptr} {}
    int argc = 1;
    char* argv[2];
};
