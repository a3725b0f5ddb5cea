#include "archive/GitHandles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string.h>
#include <zlib.h>

namespace {

// The archive the current call of this thread works on, for messages about its disk.
thread_local QString tFolder;

struct Library {
    Library() { git_libgit2_init(); }
    ~Library() { git_libgit2_shutdown(); }
};

} // namespace

namespace Git {

void ensureInitialised()
{
    static const Library library;
}

void workOn(const QString& folder)
{
    tFolder = folder;
}

Repository open(const QString& folder)
{
    ensureInitialised();
    workOn(folder);
    git_repository* repo = nullptr;
    const int code = git_repository_open_ext(&repo, folder.toUtf8().constData(),
                                             GIT_REPOSITORY_OPEN_NO_SEARCH | GIT_REPOSITORY_OPEN_BARE, nullptr);
    check(code, QStringLiteral("%1 не читается").arg(QDir::toNativeSeparators(folder)));
    return Repository(repo);
}

QString lastError(int code)
{
    const git_error* error = git_error_last();
    if (error && error->message && *error->message)
        return QString::fromUtf8(error->message).trimmed();
    return QStringLiteral("код %1").arg(code);
}

int systemError(int code)
{
    const int saved = errno;
    const git_error* error = git_error_last();
    if (error && error->klass == GIT_ERROR_OS && error->message) {
        // libgit2 puts the system's text, in the C locale, after the last ": ".
        const QByteArray message(error->message);
        const QByteArray text = message.mid(message.lastIndexOf(": ") + 2).trimmed();
        int found = 0;
#ifndef _WIN32
        const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        for (int number = 1; number < 200 && !found; ++number) {
            if (text == strerror_l(number, c))
                found = number;
        }
        freelocale(c);
#endif
        if (found)
            return found;
    }
    // No text left: the errno of the call that failed, when it is one of a disk's.
    if (code < 0 && (!error || !error->message || !*error->message))
        return saved == ENOSPC || saved == EACCES || saved == EPERM || saved == EROFS ? saved : 0;
    return 0;
}

QString systemText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

void check(int code, const QString& context)
{
    if (code >= 0)
        return;
    if (const int number = systemError(code)) {
        const QString folder = QDir::toNativeSeparators(tFolder.isEmpty() ? QDir::currentPath() : tFolder);
        QString what;
        switch (number) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            what = QStringLiteral("диск заполнен, не записать в папку %1").arg(folder);
            break;
        case EACCES:
        case EPERM:
            what = QStringLiteral("нет прав на запись в папку %1").arg(folder);
            break;
        case EROFS:
            what = QStringLiteral("папка %1 только для чтения").arg(folder);
            break;
        default:
            what = QStringLiteral("ошибка диска в папке %1").arg(folder);
            break;
        }
        throw ArchiveFailure(QStringLiteral("Архив станций, %1: %2 (%3)").arg(context, what, systemText(number)));
    }
    throw ArchiveFailure(QStringLiteral("Архив станций, %1: %2").arg(context, lastError(code)));
}

QString toHex(const git_oid& id)
{
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, &id);
    return QString::fromLatin1(text);
}

void ensureWhole(git_repository* repo, const git_oid& id)
{
    const QString hex = toHex(id);
    QFile file(QString::fromUtf8(git_repository_path(repo)) + QStringLiteral("objects/") + hex.left(2)
               + QLatin1Char('/') + hex.mid(2));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray compressed = file.readAll();
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    char buffer[16384];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        // Nothing left to read and the stream not ended: the file was cut short.
        if (code == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            code = Z_BUF_ERROR;
    }
    inflateEnd(&stream);
    if (code != Z_STREAM_END)
        throw ArchiveFailure(QStringLiteral("Архив станций: архив повреждён: объект %1 не читается до конца (%2)")
                                 .arg(hex, QDir::toNativeSeparators(file.fileName())));
}

} // namespace Git
