#pragma once

#include <QString>

// The texts of the view and tool commands, the about box and printing, in one place.
namespace view_texts {

inline const QString kAboutCaption = QStringLiteral("О программе");
inline const QString kAuthorPrefix = QStringLiteral("Автор - ");
inline const QString kPlatformPrefix = QStringLiteral("Платформа - ");
inline const QString kUserPrefix = QStringLiteral("Пользователь - ");
inline const QString kUserErrorPrefix = QStringLiteral("Error ");
inline const QString kThanksHeading = QStringLiteral("Особые благодарности:");

inline const QString kPrintError =
    QStringLiteral("Нельзя напечатать текст: возможно, принтер не установлен");
inline const QString kPrintProgress = QStringLiteral("Печать документа: страница %1");
inline const QString kPrintCancel = QStringLiteral("Отмена");

inline const QString kProgramDialogTitle = QStringLiteral("Выбор программы для открытия...");
inline const QString kProgramsFilter = QStringLiteral("Программы");
inline const QString kAllFilesFilter = QStringLiteral("Все файлы");

// The temporary file a document or selection is handed to another program in, beside main.ini.
inline const QString kTemporaryFile = QStringLiteral("TEMP");

}  // namespace view_texts
