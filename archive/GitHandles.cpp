#include "archive/GitHandles.h"

#include <QDir>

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

} // namespace Git
