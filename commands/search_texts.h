#pragma once

#include <QString>
#include <cstddef>

// The texts of the find and replace dialogs and of their reports, in one place.
namespace search_texts {

inline const QString kFindCaption = QStringLiteral("Найти");
inline const QString kReplaceCaption = QStringLiteral("Заменить");
// With their Alt keys ("&" before the letter).
inline const QString kFindWhat = QStringLiteral("&Что:");
inline const QString kReplaceWith = QStringLiteral("Че&м:");
inline const QString kWholeWord = QStringLiteral("Только &слово целиком");
inline const QString kMatchCase = QStringLiteral("С учетом &регистра");
inline const QString kRegex = QStringLiteral("Ре&гулярное выражение");
inline const QString kYoEqualsYe = QStringLiteral("&Ё = Е");
inline const QString kDirection = QStringLiteral("Направление");
inline const QString kUp = QStringLiteral("Вв&ерх");
inline const QString kDown = QStringLiteral("Вн&из");
inline const QString kFindNext = QStringLiteral("&Найти далее");
inline const QString kReplace = QStringLiteral("&Заменить");
inline const QString kReplaceAll = QStringLiteral("Заменить &все");
inline const QString kCancel = QStringLiteral("Отмена");

// The find command's report of a failed search.
inline const QString kNotFound = QStringLiteral("Искомый текст не найден");

// The replace dialog's report, with the text it looked for.
inline QString ReplaceNotFound(const QString& find_text) {
    return QStringLiteral("Text not found: \"%1\"").arg(find_text);
}

// A regular expression that cannot be searched for: the library's message (or ours, for a
// character the code page lacks) and the place, counted from 1.
inline QString BadPattern(const QString& message, qsizetype position) {
    return QStringLiteral("Ошибка в регулярном выражении: %1 (позиция %2)")
        .arg(message)
        .arg(position);
}

inline QString NotInCodePage(QChar c) {
    return QStringLiteral("символа «%1» нет в кодировке Windows-1251").arg(c);
}

// The status bar after "Заменить все": the count with its digits in groups of three.
inline QString ReplacedCount(std::size_t count) {
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(' '));
    }
    return QStringLiteral("Заменено: %1").arg(digits);
}

}  // namespace search_texts
