/*
 * Finds programs through Qt's executable lookup and starts them detached, through one launcher
 * object made at first use.
 */
#include <QProcess>
#include <QStandardPaths>

#include "platform/process_start.h"

namespace platform {
namespace {

class LinuxPrograms : public ProgramLauncher {
public:
    // The order of `names` is the order of preference: a later name is looked up only when the
    // earlier ones gave no path.
    QString FindProgram(const QStringList& names) const override {
        for (const QString& name : names) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty()) {
                return path;
            }
        }
        return {};
    }

    bool Start(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

}  // namespace

ProgramLauncher& SystemPrograms() {
    static LinuxPrograms programs;
    return programs;
}

QString SystemProgramDir() {
    return QStringLiteral("/usr/bin");
}

}  // namespace platform
