#pragma once

#include <QColor>

// Colours as the settings store them: a number 0x00BBGGRR.
inline QColor FromColorNumber(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

inline int ToColorNumber(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
