/*
 * Translates error numbers and Qt's error strings into Russian through one table. A number is
 * looked up directly; a string is traced back to its row by comparing it with Qt's English words
 * and with the system's own words for that row's number. What the table lacks still reaches the
 * user, as the number with the system's words or as the unchanged string.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <cstring>

namespace {

struct Known {
    int code;
    // UTF-8, as both lookups decode it.
    const char* russian;
    // Qt's own English words for the number, where it does not ask the system.
    const char* qtWords;
};

// The errors a port or a file of this program meets.
const Known kKnown[] = {
    {EPERM, "Операция не позволена", nullptr},
    {ENOENT, "Нет такого файла или каталога", "No such file or directory"},
    {EIO, "Ошибка ввода/вывода", nullptr},
    {ENXIO, "Нет такого устройства или адреса", nullptr},
    {EBADF, "Неверный дескриптор файла", nullptr},
    {EAGAIN, "Ресурс временно недоступен", nullptr},
    {ENOMEM, "Не хватает памяти", nullptr},
    {EACCES, "Отказано в доступе", "Permission denied"},
    {EBUSY, "Устройство или ресурс заняты", nullptr},
    {EEXIST, "Файл уже существует", nullptr},
    {EXDEV, "Ссылка между разными устройствами", nullptr},
    {ENODEV, "Нет такого устройства", nullptr},
    {ENOTDIR, "Это не каталог", nullptr},
    {EISDIR, "Это каталог", nullptr},
    {EINVAL, "Недопустимый аргумент", nullptr},
    {ENFILE, "Слишком много открытых файлов в системе", nullptr},
    {EMFILE, "Слишком много открытых файлов", "Too many open files"},
    {ENOTTY, "Это не терминал", nullptr},
    {ETXTBSY, "Файл занят", nullptr},
    {EFBIG, "Файл слишком велик", nullptr},
    {ENOSPC, "На устройстве не осталось места", "No space left on device"},
    {EROFS, "Файловая система доступна только для чтения", nullptr},
    {EPIPE, "Канал закрыт", nullptr},
    {ENAMETOOLONG, "Слишком длинное имя файла", nullptr},
    {ELOOP, "Слишком много уровней символьных ссылок", nullptr},
    {ETIMEDOUT, "Время ожидания истекло", nullptr},
    {EINTR, "Прервано сигналом", nullptr},
#ifdef EDQUOT
    {EDQUOT, "Превышена дисковая квота", nullptr},
#endif
};

// Copies the text at once, as a later strerror call may overwrite its buffer. It comes in the
// language of the current locale, and is trimmed because fromQt compares it with trimmed text.
QString systemWords(int code)
{
    return QString::fromLocal8Bit(std::strerror(code)).trimmed();
}

} // namespace

namespace SystemError {

QString text(int code)
{
    for (const Known& known : kKnown)
        if (known.code == code)
            return QString::fromUtf8(known.russian);
    // On Linux in English, 71 (EPROTO) has no row and gives "системная ошибка 71 (Protocol
    // error)".
    return QStringLiteral("системная ошибка %1 (%2)").arg(code).arg(systemWords(code));
}

QString fromQt(const QString& qtText)
{
    const QString trimmed = qtText.trimmed();
    for (const Known& known : kKnown) {
        // Without the null check an empty text would equal the empty string made from a null
        // qtWords and be reported as the first such row, EPERM.
        if ((known.qtWords && trimmed == QLatin1String(known.qtWords)) || trimmed == systemWords(known.code))
            return QString::fromUtf8(known.russian);
    }
    return qtText;
}

} // namespace SystemError
