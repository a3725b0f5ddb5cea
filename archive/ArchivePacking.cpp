/*
 * Counts the commits made since the last pack and, once enough have gathered, writes their objects
 * into a pack and deletes the loose files it replaces. The ref kPackedRef is the only memory
 * between runs: it names the tip packed last, and the walks hide it and its ancestors. The order
 * matters: pack first, then the ref, then the deletion, so a failure on the way leaves the objects
 * readable.
 */
#include "archive/ArchivePacking.h"

#include "archive/ArchiveCommits.h"
#include "archive/GitHandles.h"

#include <QDir>
#include <QFile>

namespace {

// Marks the commit whose objects were packed last; a ref, so that git's own tools keep them.
const char kPackedRef[] = "refs/tolv/packed";

using PackBuilder = Git::Owned<git_packbuilder, git_packbuilder_free>;
using Odb = Git::Owned<git_odb, git_odb_free>;

Git::RevWalk since(git_repository* repo, const git_oid& tip, const std::optional<git_oid>& packed)
{
    git_revwalk* walker = nullptr;
    Git::check(git_revwalk_new(&walker, repo), QStringLiteral("упаковка"));
    Git::RevWalk owned(walker);
    Git::ensureWhole(repo, tip);
    Git::check(git_revwalk_push(walker, &tip), QStringLiteral("упаковка"));
    // Without the ref, before the first pack, the walk covers the whole history.
    if (packed)
        Git::check(git_revwalk_hide(walker, &*packed), QStringLiteral("упаковка"));
    return owned;
}

int commitsSince(git_repository* repo, const git_oid& tip, const std::optional<git_oid>& packed)
{
    const Git::RevWalk walker = since(repo, tip, packed);
    int count = 0;
    git_oid id;
    // Merge commits count here as well, unlike in ArchiveCommits::forEachVersion.
    while (git_revwalk_next(&id, walker.get()) == 0)
        ++count;
    return count;
}

// As `git prune-packed`: a reader that misses a loose object looks in the packs again.
void removeLooseCopies(const QString& objects)
{
    git_odb* odb = nullptr;
    Git::check(git_odb_new(&odb), QStringLiteral("упаковка"));
    const Odb ownedOdb(odb);
    git_odb_backend* packs = nullptr;
    Git::check(git_odb_backend_pack(&packs, QFile::encodeName(objects).constData()), QStringLiteral("упаковка"));
    // This database has the packs as its one backend, so git_odb_exists below answers whether an
    // object is in a pack. The repository's own database would also find the loose file about to
    // be deleted.
    Git::check(git_odb_add_backend(odb, packs, 1), QStringLiteral("упаковка"));
    const QDir root(objects);
    for (const QString& prefix : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Loose objects lie in folders named by the first two hex digits of the id; this passes by
        // "pack" and "info".
        if (prefix.size() != 2)
            continue;
        const QDir dir(root.filePath(prefix));
        for (const QString& rest : dir.entryList(QDir::Files)) {
            git_oid id;
            // Folder name and file name together make the id, 2 + 38 hex digits. A name that is no
            // id, such as a temporary file's, fails to parse and stays.
            if (git_oid_fromstr(&id, (prefix + rest).toLatin1().constData()) == 0 && git_odb_exists(odb, &id))
                QFile::remove(dir.filePath(rest));
        }
        // rmdir takes only an empty folder, so one with unpacked objects remains.
        root.rmdir(prefix);
    }
}

} // namespace

namespace ArchivePacking {

void packIfDue(git_repository* repo)
{
    try {
        // The tip is read once and used for the count, the pack and the ref. A version recorded
        // meanwhile is then left for the next pack, not marked as packed.
        const std::optional<git_oid> tip = ArchiveCommits::tip(repo, ArchiveCommits::Branch);
        const std::optional<git_oid> packed = ArchiveCommits::tip(repo, kPackedRef);
        // With PackEvery at 50, 49 new commits return here and the 50th starts a pack.
        if (!tip || commitsSince(repo, *tip, packed) < PackEvery)
            return;
        git_packbuilder* builder = nullptr;
        Git::check(git_packbuilder_new(&builder, repo), QStringLiteral("упаковка"));
        const PackBuilder owned(builder);
        // Counting used up its own walker, so the pack needs a new one over the same range.
        const Git::RevWalk walker = since(repo, *tip, packed);
        Git::check(git_packbuilder_insert_walk(builder, walker.get()), QStringLiteral("упаковка"));
        // A null path means the repository's own pack folder.
        Git::check(git_packbuilder_write(builder, nullptr, 0, nullptr, nullptr), QStringLiteral("упаковка"));
        git_reference* ref = nullptr;
        Git::check(git_reference_create(&ref, repo, kPackedRef, &*tip, 1, "pack"), QStringLiteral("упаковка"));
        git_reference_free(ref);
        removeLooseCopies(QString::fromUtf8(git_repository_path(repo)) + QStringLiteral("objects"));
    } catch (const ArchiveFailure&) {
        // The objects stay loose until the next time.
    }
}

} // namespace ArchivePacking
