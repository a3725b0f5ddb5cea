#pragma once
// The archive's branch and its commits, shared by recording, syncing and migrating.

#include "archive/GitHandles.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

struct ArchiveAuthor;

namespace ArchiveCommits {

inline constexpr char Branch[] = "refs/heads/main";
inline constexpr char RemoteBranch[] = "refs/remotes/origin/main";

// The commit a ref names; nullopt when the ref does not exist yet.
std::optional<git_oid> tip(git_repository* repo, const char* ref);
Git::Commit commit(git_repository* repo, const git_oid& id);
Git::Tree treeOf(git_commit* commit);
// The id of the folder in a root tree; nullptr when it has none.
const git_oid* folderIn(const git_tree* root, const QString& folder);

git_oid write(git_repository* repo, const git_oid& tree, const QList<git_oid>& parents, const QString& message,
              const ArchiveAuthor& author, const QDateTime& when);

// Moves the branch from expected (nullopt: the branch does not exist) to id; false when
// another program moved it first or holds its lock, so the caller starts over. A stale lock
// is removed on the way.
bool advance(git_repository* repo, const git_oid& id, const std::optional<git_oid>& expected, const QString& why);

// The file git locks a ref with while it moves it.
QString lockFile(git_repository* repo, const char* ref);
// Removes the ref's lock when it is older than any step of the archive takes (its program
// was killed); true when it did.
bool removeStaleLock(git_repository* repo, const char* ref);

// Runs attempt until it returns true, waiting a little between tries; raises ArchiveFailure
// naming the lock file when the branch stays busy.
void retried(git_repository* repo, const std::function<bool()>& attempt);

// Both null, or both the same id.
bool same(const git_oid* a, const git_oid* b);

// Calls visit for each commit reachable from start but not from hide, newest first, with the
// folders it changed; merges (which only take one side's versions) are passed by. visit
// returns false to stop.
void forEachVersion(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide,
                    const std::function<bool(git_commit*, const QStringList& changed)>& visit);

// Only the folders changed are looked for when a folder is given.
void forEachVersionOf(git_repository* repo, const git_oid& start, const QString& folder,
                      const std::function<bool(git_commit*)>& visit);

// The version that gave the folder these files: the commit of one parent that holds them in
// the folder while its parent does not. Walks without sorting, so it costs no more than the
// commits between start and that version. Null when there is none (short of hide).
Git::Commit versionWith(git_repository* repo, const git_oid& start, const std::optional<git_oid>& hide,
                        const QString& folder, const git_oid& files);

} // namespace ArchiveCommits
