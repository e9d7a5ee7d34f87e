/*
 * Supplies the Russian wording for recovery, external changes, memory limits and loading, as ready
 * strings where the text is fixed and as functions where a name, a time or a number has to be
 * filled in. The functions insert their arguments as given, so callers prepare names and units
 * beforehand. Being inline, each constant is one object shared by the sources that include it.
 */
#pragma once

#include <QString>
#include <QStringList>

// The texts of keeping the document safe: recovery of unsaved text, another program's change to
// the file, a file too large for the memory there is, a file that is still loading.
namespace document_texts {

inline const QString kRestore = QStringLiteral("Восстановить");
inline const QString kDelete = QStringLiteral("Удалить");
inline const QString kLater = QStringLiteral("Позже");

inline QString RecoveryFound(const QString& document, const QString& when) {
    // The two-argument form of arg fills both places in one pass, so a document name that itself
    // contains "%2" stays as it is and does not receive the time.
    return QStringLiteral(
               "Найден несохранённый текст документа \"%1\" (последнее изменение: %2). "
               "Редактор был закрыт, не сохранив его.")
        .arg(document, when);
}
// Begins with a line break because it continues another message instead of standing alone.
inline const QString kRecoveryFileChanged = QStringLiteral(
    "\r\nФайл на диске с тех пор изменился; текст восстанавливается таким, "
    "каким он был в редакторе.");
inline QString RecoveryImpossible(const QString& document) {
    return QStringLiteral(
               "Текст документа \"%1\" восстановить нельзя: файл, к которому относились "
               "правки, изменился, а его копии нет.")
        .arg(document);
}
inline QString RecoveryNotWritten(const QString& reason) {
    return QStringLiteral("Не удаётся записать файл восстановления: %1").arg(reason);
}

inline const QString kReload = QStringLiteral("Загрузить файл заново");
inline const QString kKeepMine = QStringLiteral("Оставить мой текст");
inline const QString kOverwrite = QStringLiteral("Перезаписать");
inline const QString kCancel = QStringLiteral("Отмена");

// The wording promises that a reload can be taken back with the undo command, so the code that
// reloads after this question has to keep the user's edits undoable.
inline QString ChangedWhileModified(const QString& path) {
    return QStringLiteral(
               "Файл \"%1\" изменён другой программой. Загрузить его заново (ваши правки можно "
               "будет вернуть командой \"Отмена\") или оставить ваш текст?")
        .arg(path);
}
inline QString ChangedBeforeSave(const QString& path) {
    return QStringLiteral(
               "Файл \"%1\" изменён другой программой после того, как был открыт. Перезаписать "
               "его вашим текстом?")
        .arg(path);
}
inline const QString kReloaded = QStringLiteral("Файл изменён другой программой и загружен заново");
inline const QString kDeletedOnDisk =
    QStringLiteral("Файл удалён с диска; при сохранении он будет создан заново");

// Both amounts are whole mebibytes, not bytes: the caller divides first, so a need of 54525952
// bytes arrives here as 52.
inline QString TooLargeForMemory(const QString& path, qint64 need_mib, qint64 have_mib) {
    return QStringLiteral(
               "Файл \"%1\" слишком велик: для него нужно около %2 МиБ памяти, а доступно "
               "%3 МиБ. Файл не открыт.")
        .arg(path)
        .arg(need_mib)
        .arg(have_mib);
}

inline QString Loading(const QString& path) {
    return QStringLiteral("%1 (загружается...)").arg(path);
}
inline const QString kStillLoading = QStringLiteral("Файл ещё загружается: правка позже");

}  // namespace document_texts
