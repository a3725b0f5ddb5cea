/*
 * Reads, writes and walks the commits of the archive's git repository through libgit2. A new
 * version takes two steps: write makes a commit object that no branch names yet, and advance moves
 * the branch to it if the tip is still the one the caller read. Callers wrap both in retried, so
 * that a lost race starts again from a fresh tip. The walks share forEachOfOneParent, which hands
 * out a commit with its root tree and its parent's; a changed folder shows as a different tree id,
 * without reading a file.
 */
#include "archive/ArchiveCommits.h"

#include "archive/StationArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace ArchiveCommits {

namespace {

constexpr int kAttempts = 100;
// With kAttempts this bounds the waiting in retried: 100 pauses of 20 ms, about two seconds beside
// the time of the attempts themselves.
constexpr int kPauseMs = 20;
// Longer than any step of the archive holds a lock: a lock this old was left by a program
// that was killed or lost its power.
constexpr qint64 kStaleLockSeconds = 10 * 60;

// The pointer reaches into bytes and dies with it. With a temporary such as name.toUtf8() it holds
// until the end of the full expression, so pass it straight into a call and don't store it.
const char* text(const QByteArray& bytes)
{
    return bytes.constData();
}

} // namespace

std::optional<git_oid> tip(git_repository* repo, const char* ref)
{
    git_oid id;
    const int code = git_reference_name_to_id(&id, repo, ref);
    // A missing ref is a normal answer, as in an archive with no version yet; other codes go to
    // Git::check.
    if (code == GIT_ENOTFOUND)
        return std::nullopt;
    Git::check(code, QStringLiteral("ветка %1").arg(QLatin1String(ref)));
    return id;
}

Git::Commit commit(git_repository* repo, const git_oid& id)
{
    Git::ensureWhole(repo, id);
    git_commit* found = nullptr;
    Git::check(git_commit_lookup(&found, repo, &id), QStringLiteral("версия %1").arg(Git::toHex(id)));
    return Git::Commit(found);
}

Git::Tree treeOf(git_commit* commit)
{
    // The commit already carries its tree's id, so ensureWhole can run on it before libgit2 loads
    // the tree itself.
    Git::ensureWhole(git_commit_owner(commit), *git_commit_tree_id(commit));
    git_tree* tree = nullptr;
    Git::check(git_commit_tree(&tree, commit), QStringLiteral("версия %1").arg(Git::toHex(*git_commit_id(commit))));
    return Git::Tree(tree);
}

const git_oid* folderIn(const git_tree* root, const QString& folder)
{
    const git_tree_entry* entry = git_tree_entry_byname(root, text(folder.toUtf8()));
    // The id belongs to the root tree: callers must keep that tree alive while they use the
    // pointer. A plain file of the same name counts as no folder.
    return entry && git_tree_entry_type(entry) == GIT_OBJECT_TREE ? git_tree_entry_id(entry) : nullptr;
}

// Stores a commit over a tree that is already in the repository and returns its id. The same
// signature serves as author and committer.
git_oid write(git_repository* repo, const git_oid& tree, const QList<git_oid>& parents, const QString& message,
              const ArchiveAuthor& author, const QDateTime& when)
{
    git_signature* signature = nullptr;
    // Qt gives the offset from UTC in seconds and git wants minutes: three hours east is 10800 /
    // 60 = 180.
    Git::check(git_signature_new(&signature, text(author.name.toUtf8()), text(author.email.toUtf8()),
                                 when.toSecsSinceEpoch(), when.offsetFromUtc() / 60),
               QStringLiteral("автор версии"));
    const Git::Signature owned(signature);
    git_tree* treeObject = nullptr;
    Git::check(git_tree_lookup(&treeObject, repo, &tree), QStringLiteral("новая версия"));
    const Git::Tree ownedTree(treeObject);
    // parentCommits owns the parents until the commit is made; parentPointers is the plain array
    // libgit2 takes. Growing the vector moves the owners but not the git_commit objects, so the
    // pointers collected earlier stay good.
    std::vector<Git::Commit> parentCommits;
    std::vector<const git_commit*> parentPointers;
    for (const git_oid& parent : parents) {
        parentCommits.push_back(commit(repo, parent));
        parentPointers.push_back(parentCommits.back().get());
    }
    git_oid id;
    // The null ref name keeps the branch where it is. If advance then loses the race, this commit
    // is merely left unreferenced.
    Git::check(git_commit_create(&id, repo, nullptr, signature, signature, "UTF-8", text(message.toUtf8()), treeObject,
                                 parentPointers.size(), parentPointers.data()),
               QStringLiteral("новая версия"));
    return id;
}

bool advance(git_repository* repo, const git_oid& id, const std::optional<git_oid>& expected, const QString& why)
{
    git_reference* ref = nullptr;
    const QByteArray log = why.toUtf8();
    // With an expected tip the ref is overwritten (force 1) on condition that it still names that
    // commit, otherwise GIT_EMODIFIED comes back. Without one, force 0 turns a branch made
    // meanwhile into GIT_EEXISTS instead of replacing it.
    const int code = expected ? git_reference_create_matching(&ref, repo, Branch, &id, 1, &*expected, log.constData())
                              : git_reference_create(&ref, repo, Branch, &id, 0, log.constData());
    git_reference_free(ref);
    // Even when the stale lock goes, this call still returns false: the caller's next round reads
    // the tip again before it moves anything.
    if (code == GIT_ELOCKED)
        removeStaleLock(repo, Branch);
    if (code == GIT_EMODIFIED || code == GIT_ELOCKED || code == GIT_EEXISTS)
        return false;
    Git::check(code, QStringLiteral("ветка"));
    return true;
}

QString lockFile(git_repository* repo, const char* ref)
{
    // For Branch this gives refs/heads/main.lock inside the repository's folder. libgit2 ends the
    // repository path with a slash, and cleanPath folds the doubled one.
    return QDir::cleanPath(QString::fromUtf8(git_repository_path(repo)) + QLatin1Char('/') + QLatin1String(ref)
                           + QStringLiteral(".lock"));
}

bool removeStaleLock(git_repository* repo, const char* ref)
{
    const QFileInfo lock(lockFile(repo, ref));
    // The age is taken from the file's modification time: a lock 599 seconds old stays, one of 600
    // is removed.
    if (!lock.exists() || lock.lastModified().secsTo(QDateTime::currentDateTime()) < kStaleLockSeconds)
        return false;
    return QFile::remove(lock.filePath());
}

void retried(git_repository* repo, const std::function<bool()>& attempt)
{
    // An attempt must read the branch afresh in each round, or it would compare with the same
    // outdated tip to the end. An exception from it leaves the loop at once.
    for (int i = 0; i < kAttempts; ++i) {
        if (attempt())
            return;
        QThread::msleep(kPauseMs);
    }
    const QString lock = lockFile(repo, Branch);
    // The lock may be gone by now, or the tries may have been lost to other programs' moves; the
    // file is named only if it is there to delete.
    if (QFileInfo::exists(lock))
        throw ArchiveFailure(
            QStringLiteral("Архив станций: ветка архива занята другой программой (файл блокировки %1); "
                           "если ни одна программа с архивом не работает, удалите этот файл")
                .arg(QDir::toNativeSeparators(lock)));
    throw ArchiveFailure(QStringLiteral("Архив станций: ветка архива занята другой программой"));
}

namespace {

// Sorting by time reads every commit before the first comes out; unsorted streams them.
Git::RevWalk walk(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide, bool byTime = true)
{
    git_revwalk* walker = nullptr;
    Git::check(git_revwalk_new(&walker, repo), QStringLiteral("история"));
    Git::RevWalk owned(walker);
    // Time order suits callers that show history; versionWith passes false because it can stop at
    // the first match.
    git_revwalk_sorting(walker, byTime ? GIT_SORT_TIME : GIT_SORT_NONE);
    Git::ensureWhole(repo, start);
    Git::check(git_revwalk_push(walker, &start), QStringLiteral("история"));
    // Hiding a commit hides its ancestors too, so the walk covers what start has beyond hide.
    if (hide)
        Git::check(git_revwalk_hide(walker, &*hide), QStringLiteral("история"));
    return owned;
}

// The root tree of the commit's only parent; null for the first commit.
Git::Tree parentTree(git_commit* child)
{
    if (git_commit_parentcount(child) == 0)
        return {};
    Git::ensureWhole(git_commit_owner(child), *git_commit_parent_id(child, 0));
    git_commit* parent = nullptr;
    Git::check(git_commit_parent(&parent, child, 0),
               QStringLiteral("версия %1").arg(Git::toHex(*git_commit_id(child))));
    const Git::Commit owned(parent);
    return treeOf(parent);
}

// Commits with one parent or none, newest first, with their root tree and their parent's
// (null for the first commit); visit returns false to stop.
void forEachOfOneParent(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide, bool byTime,
                        const std::function<bool(git_commit*, const git_tree*, const git_tree*)>& visit)
{
    const Git::RevWalk walker = walk(repo, start, hide, byTime);
    git_oid id;
    while (git_revwalk_next(&id, walker.get()) == 0) {
        const Git::Commit current = commit(repo, id);
        // The walk reads the parents next.
        for (unsigned int i = 0; i < git_commit_parentcount(current.get()); ++i)
            Git::ensureWhole(repo, *git_commit_parent_id(current.get(), i));
        // Merges are skipped but not cut off: the walk goes on into their parents, so versions
        // from both sides are still visited.
        if (git_commit_parentcount(current.get()) > 1)
            continue;
        const Git::Tree tree = treeOf(current.get());
        const Git::Tree before = parentTree(current.get());
        if (!visit(current.get(), tree.get(), before.get()))
            return;
    }
}

} // namespace

bool same(const git_oid* a, const git_oid* b)
{
    // Comparing the pointers first makes two nulls equal. A null against an id is a difference,
    // which is how a folder new in a version shows.
    return a == b || (a && b && git_oid_equal(a, b));
}

void forEachVersion(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide,
                    const std::function<bool(git_commit*, const QStringList& changed)>& visit)
{
    forEachOfOneParent(repo, start, hide, true, [&](git_commit* current, const git_tree* tree, const git_tree* before) {
        QStringList changed;
        // The loop runs over the version's own tree, so a folder that is present in the parent
        // alone is not listed. In the first commit, which has no parent tree, each entry counts as
        // changed.
        for (size_t i = 0; i < git_tree_entrycount(tree); ++i) {
            const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
            const QString name = QString::fromUtf8(git_tree_entry_name(entry));
            if (!before || !same(git_tree_entry_id(entry), folderIn(before, name)))
                changed.append(name);
        }
        return visit(current, changed);
    });
}

void forEachVersionOf(git_repository* repo, const git_oid& start, const QString& folder,
                      const std::function<bool(git_commit*)>& visit)
{
    forEachOfOneParent(repo, start, std::nullopt, true,
                       [&](git_commit* current, const git_tree* tree, const git_tree* before) {
                           const git_oid* now = folderIn(tree, folder);
                           // Commits without the folder, or with the files the parent already had,
                           // are passed by with true, which keeps the walk going.
                           if (!now || (before && same(now, folderIn(before, folder))))
                               return true;
                           return visit(current);
                       });
}

Git::Commit versionWith(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide,
                        const QString& folder, const git_oid& files)
{
    Git::Commit found;
    forEachOfOneParent(
        repo, start, hide, false, [&](git_commit* current, const git_tree* tree, const git_tree* before) {
            // A later commit that merely carries these files on has them in its parent too and is
            // passed by; the match is the commit where they appeared.
            if (!same(folderIn(tree, folder), &files) || (before && same(folderIn(before, folder), &files)))
                return true;
            // The walk frees current once this visit returns, so the result needs a handle of its
            // own.
            git_commit* copy = nullptr;
            Git::check(git_commit_dup(&copy, current), QStringLiteral("история"));
            found.reset(copy);
            return false;
        });
    return found;
}

} // namespace ArchiveCommits
