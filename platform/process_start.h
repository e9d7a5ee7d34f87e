#pragma once

#include <QString>
#include <QStringList>

// Starting other programs, detached from this one, their windows shown normally. Commands reach
// this through the interface so that tests record what would be started instead of starting it.
namespace platform {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // The full path of the first of `names` found on the program search path; empty when none is.
    virtual QString FindProgram(const QStringList& names) const = 0;
    // Starts `program` with `arguments`, each handed over as it is, through no shell. False when
    // it could not be started.
    virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

// This system's programs.
ProgramLauncher& SystemPrograms();

// The directory where the system keeps its programs, where a program dialog starts.
QString SystemProgramDir();

}  // namespace platform
