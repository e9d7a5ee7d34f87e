#include "app/command_line.h"

#include <QByteArray>
#include <cstring>

#include "platform/file_name.h"

QString CommandLineFile(int argc, char** argv) {
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--") == 0) {
        ++at;
    }
    // The name exactly as given, also when it is not UTF-8: Qt's own arguments() would replace
    // such bytes, and the document would be saved under another name.
    return at < argc ? platform::FileNameFromBytes(QByteArray(argv[at])) : QString();
}
