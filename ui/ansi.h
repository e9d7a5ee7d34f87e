#pragma once

#include <QString>
#include <string>
#include <string_view>

// Text of the program's code page, Windows-1251, in and out of Qt strings. A character without a
// Windows-1251 form becomes "?".
QString FromAnsi(std::string_view bytes);
std::string ToAnsi(QStringView text);
