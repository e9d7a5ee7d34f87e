#pragma once

#include <QString>

// The main window's own texts, in one place.
namespace texts {

inline const QString kApplicationTitle = QStringLiteral("Orvanel");
inline const QString kCaption = QStringLiteral("Orvanel by Tamrel");
inline const QString kCaptionWithFile = QStringLiteral("Orvanel by Tamrel - ");
inline const QString kProductPanel = QStringLiteral("   Orvanel v1.0 (build 1.06.2)");
inline const QString kProductLine = QStringLiteral("Orvanel v1.0 build 1.06.2");
inline const QString kNewDocument = QStringLiteral("Новый документ");
inline const QString kMessageCaption = QStringLiteral("Orvanel");

inline const QString kErrorText =
    QStringLiteral("Внимание! Во время работы редактора произошла ошибка!");
inline const QString kErrorCaption = QStringLiteral("Ошибка");

inline QString CaretPosition(int line, int column) {
    return QStringLiteral("Строка: %1, Столбец: %2").arg(line).arg(column);
}

// A load that stopped at a zero byte: the rest of the file is not in the editor, and saving
// would cut the file there.
inline QString ZeroByteWarning(const QString& path) {
    return QStringLiteral(
               "Файл \"%1\" содержит нулевой байт. Текст после него не загружен: "
               "при сохранении файл будет обрезан.")
        .arg(path);
}

inline const QString kPlugInsMenu = QStringLiteral("PlugIns");

}  // namespace texts
