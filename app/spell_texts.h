#pragma once

#include <QString>

// The texts of spell checking.
namespace spell_texts {

inline const QString kAddToDictionary = QStringLiteral("Добавить в словарь");
inline const QString kNoDictionaries = QStringLiteral(
    "Нет словарей для проверки орфографии: установите пакеты hunspell-ru и hunspell-en-us");
// The personal word list, in the user's data directory: one word a line, in UTF-8.
inline const QString kUserDictionaryFile = QStringLiteral("UserDictionary.txt");

}  // namespace spell_texts
