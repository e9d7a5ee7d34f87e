#pragma once

#include <QString>
#include <exception>

// One line that says, in Russian, why a command failed, for the fixed error box: "Нет места на
// диске", "Нет доступа к файлу", ..., or the system's own message. Empty when the error says
// nothing a person could act on.
QString ErrorReason(const std::exception_ptr& error);
