#pragma once

#include <QString>

// The texts of the find and replace dialogs and of their reports, in one place.
namespace search_texts {

inline const QString kFindCaption = QStringLiteral("Найти");
inline const QString kReplaceCaption = QStringLiteral("Заменить");
inline const QString kFindWhat = QStringLiteral("Что:");
inline const QString kReplaceWith = QStringLiteral("Чем:");
inline const QString kWholeWord = QStringLiteral("Только слово целиком");
inline const QString kMatchCase = QStringLiteral("С учетом регистра");
inline const QString kDirection = QStringLiteral("Направление");
inline const QString kUp = QStringLiteral("Вверх");
inline const QString kDown = QStringLiteral("Вниз");
inline const QString kFindNext = QStringLiteral("Найти далее");
inline const QString kReplace = QStringLiteral("Заменить");
inline const QString kReplaceAll = QStringLiteral("Заменить все");
inline const QString kCancel = QStringLiteral("Отмена");

// The find command's report of a failed search.
inline const QString kNotFound = QStringLiteral("Искомый текст не найден");

// The replace dialog's report, with the text it looked for.
inline QString ReplaceNotFound(const QString& find_text) {
    return QStringLiteral("Text not found: \"%1\"").arg(find_text);
}

}  // namespace search_texts
