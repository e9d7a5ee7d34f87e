#pragma once

#include <QString>

// The texts of a document's file format: its status panel, the "Кодировка" menu and the boxes
// about encodings, in one place.
namespace format_texts {

inline const QString kReopenMenu = QStringLiteral("Открыть заново в кодировке");
inline const QString kSaveInMenu = QStringLiteral("Сохранять в кодировке");
inline const QString kBreaksMenu = QStringLiteral("Переводы строк");
inline const QString kByteOrderMark = QStringLiteral("С меткой порядка байтов (BOM)");
inline const QString kMixedBreaks = QStringLiteral("смешанные");
inline const QString kPanelSeparator = QStringLiteral(" · ");
inline const QString kPanelHint = QStringLiteral("Кодировка и переводы строк файла");
inline const QString kWithMark = QStringLiteral(" с BOM");
inline const QString kAsIs = QStringLiteral(" (как есть)");

inline const QString kOutsideWindows1251 =
    QStringLiteral("Символы вне Windows-1251: файл открыт как есть");
inline QString InvalidBytes(const QString& encoding) {
    return QStringLiteral("Файл не в кодировке %1: открыт как есть").arg(encoding);
}

// The box before a save in a code page that lacks some of the document's characters.
inline QString Unencodable(const QString& encoding, qsizetype count, const QString& examples) {
    return QStringLiteral(
               "В кодировке %1 нет %2 из символов документа (%3).\n"
               "Сохранить их как \"?\", выделить первый из них или отменить сохранение?")
        .arg(encoding)
        .arg(count)
        .arg(examples);
}
inline QString UnencodableExample(const QString& character, qsizetype line) {
    return QStringLiteral("\"%1\" в строке %2").arg(character).arg(line);
}
inline const QString kSaveWithQuestionMarks = QStringLiteral("Сохранить с \"?\"");
inline const QString kSelectFirst = QStringLiteral("Выделить первый");

}  // namespace format_texts
