#include "archive/GitHandles.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

namespace {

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

Repository open(const QString& folder)
{
    ensureInitialised();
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

void check(int code, const QString& context)
{
    if (code < 0)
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
