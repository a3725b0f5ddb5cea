#pragma once
// libgit2 objects owned the C++ way, and its error codes turned into the archive's failures.
// Private to archive/: only its .cpp files include this header, so that <git2.h> stays here.

#include "archive/ArchiveFailure.h"

#include <QString>

#include <git2.h>
#include <memory>

namespace Git {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Repository = Owned<git_repository, git_repository_free>;
using Commit = Owned<git_commit, git_commit_free>;
using Tree = Owned<git_tree, git_tree_free>;
using TreeEntry = Owned<git_tree_entry, git_tree_entry_free>;
using TreeBuilder = Owned<git_treebuilder, git_treebuilder_free>;
using Blob = Owned<git_blob, git_blob_free>;
using Reference = Owned<git_reference, git_reference_free>;
using Signature = Owned<git_signature, git_signature_free>;
using RevWalk = Owned<git_revwalk, git_revwalk_free>;
using Remote = Owned<git_remote, git_remote_free>;
using Config = Owned<git_config, git_config_free>;
using Object = Owned<git_object, git_object_free>;

// libgit2 stays initialised for the whole program, from the first use on.
void ensureInitialised();

// The archive's repository in folder, opened for one call; raises ArchiveFailure when it
// cannot be read.
Repository open(const QString& folder);
// The archive this thread works on now, named by messages about its disk; open() sets it.
void workOn(const QString& folder);

// The last libgit2 error's text, or the code when it left none.
QString lastError(int code);

// Raises ArchiveFailure "Архив станций, <context>: <libgit2's message>" when code is negative;
// a failure of the system (a full disk, no rights) is told in Russian with the folder, and
// the system's text in the user's language as the cause.
void check(int code, const QString& context);

QString toHex(const git_oid& id);

// Raises ArchiveFailure "архив повреждён: ..." when the object is a loose file whose
// compressed bytes end early: libgit2 1.5 reads such a file in an endless loop. A packed
// object, or one that is not there, is left for libgit2 to judge.
void ensureWhole(git_repository* repo, const git_oid& id);

} // namespace Git
