#pragma once

#include <QStringList>

// The people and teams the program names, one a line, from its bundled credits file: first its
// authors, then those it thanks.
QStringList Credits();
