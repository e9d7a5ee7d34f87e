/*
 * Turns a stored exception into one Russian line for the user. ErrorReason rethrows the exception
 * so that its dynamic type picks a catch clause, and FileReason chooses the wording for file
 * errors by their fault. Kinds without a clause give an empty string, so a caller has to be ready
 * for no text at all.
 */
#include "app/error_reason.h"

#include <new>
#include <system_error>

#include "platform/file_error.h"
#include "search/regex_search.h"

namespace {

QString FileReason(const platform::FileError& error) {
    using platform::FileFault;
    switch (error.fault()) {
        case FileFault::kNoSpace:
            return QStringLiteral("Нет места на диске");
        case FileFault::kNoAccess:
            return QStringLiteral("Нет доступа к файлу");
        case FileFault::kReadOnly:
            return QStringLiteral("Файл только для чтения");
        case FileFault::kMissing:
            return QStringLiteral("Файл не найден");
        case FileFault::kNotRegular:
            return QStringLiteral("Это не обычный файл");
        case FileFault::kTooLarge:
            return QStringLiteral("Файл слишком велик");
        case FileFault::kChanged:
            return QStringLiteral("Файл изменился, пока его читали: откройте его ещё раз");
        case FileFault::kOther:
            // No fixed phrase fits, so control leaves the switch and the system's own message is
            // used.
            break;
    }
    return QString::fromLocal8Bit(error.system_message());
}

}  // namespace

QString ErrorReason(const std::exception_ptr& error) {
    // rethrow_exception must not be given a null pointer, so that case is answered first.
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const platform::FileError& file_error) {
        return FileReason(file_error);
    } catch (const std::system_error& system_error) {
        return QString::fromLocal8Bit(system_error.code().message());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Не хватает памяти");
    } catch (const search::MatchError&) {
        return QStringLiteral("Регулярное выражение слишком сложно для этого текста");
    } catch (...) {
        return {};
    }
}
