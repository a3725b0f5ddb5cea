/*
 * Exchanges the archive's branch with a remote, which is either a URL served by libgit2's
 * transports or a folder holding a repository. A sync round fetches into the tracking ref, merges
 * that into the local branch folder by folder, and pushes the result; a push that loses to another
 * program's starts a new round. The tracking ref RemoteBranch links the steps: merge reads it as
 * the other side, pushToFolder as the state the target must still have, and unsentVersions as the
 * limit of what was sent. Callbacks leave what the remote said in an Exchange, from which
 * failExchange makes the error text.
 */
#include "archive/ArchiveSync.h"

#include "archive/ArchiveCommits.h"
#include "archive/GitHandles.h"
#include "archive/NetworkGuard.h"
#include "archive/RussianCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

const char kRemoteName[] = "origin";
// The plus lets the tracking ref follow the remote even where its history was replaced.
const char kFetchSpec[] = "+refs/heads/main:refs/remotes/origin/main";
// No plus here: the remote's branch may move forward only, so versions pushed by others are not
// overwritten.
const char kPushSpec[] = "refs/heads/main:refs/heads/main";
constexpr int kPushAttempts = 5;

QString remoteContext(const QString& remote)
{
    return QStringLiteral("удалённый архив %1").arg(ArchiveSync::maskedUrl(remote));
}

// The password of the remote's URL, wherever a message of libgit2 repeats it.
QString withoutPassword(QString text, const QString& remote)
{
    static const QRegularExpression password(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://[^/@:]*:([^/@]*)@"));
    const QRegularExpressionMatch match = password.match(remote);
    // An empty password must not reach replace: an empty search text matches between all
    // characters and would strew *** through the message.
    if (match.hasMatch() && !match.captured(1).isEmpty()) {
        // The whole URL goes first, while it still matches as written; the second replace catches
        // the password where it stands alone.
        text.replace(remote, ArchiveSync::maskedUrl(remote));
        text.replace(match.captured(1), QStringLiteral("***"));
    }
    return text;
}

// What the remote said beside the transport's failure: a refused push, a missing password.
struct Exchange {
    // Set by credentials and pushStatus. When it is not empty, failExchange prefers it to
    // libgit2's last error.
    QString message;
    int credentialCalls = 0;
    // Needed because git_remote_push can return success although the remote refused the ref; push
    // looks here as well.
    bool rejected = false;
};

// Progress of a transfer counts as the remote answering.
int transferred(const git_indexer_progress*, void*)
{
    if (NetworkGuard* guard = NetworkGuard::current())
        guard->touch();
    return 0;
}

// The upload's counterpart of transferred. Returning 0 lets the transfer go on; another value
// would cancel it.
int pushed(unsigned int, unsigned int, size_t, void*)
{
    if (NetworkGuard* guard = NetworkGuard::current())
        guard->touch();
    return 0;
}

// libgit2 calls this again after credentials that failed, so it must give up at some point or the
// exchange would loop. An ssh remote without a user name asks for the name first and gets "git";
// the next call, which allows a key, tries the agent; a third ends in the error below.
int credentials(git_credential** out, const char* /*url*/, const char* userFromUrl, unsigned int allowed, void* payload)
{
    auto* exchange = static_cast<Exchange*>(payload);
    // An agent's key is the one way in that needs no person; a second call means it failed.
    if ((allowed & GIT_CREDENTIAL_SSH_KEY) && exchange->credentialCalls++ == 0
        && qEnvironmentVariableIsSet("SSH_AUTH_SOCK"))
        return git_credential_ssh_key_from_agent(out, userFromUrl ? userFromUrl : "git");
    if (allowed & GIT_CREDENTIAL_USERNAME && userFromUrl == nullptr)
        return git_credential_username_new(out, "git");
    exchange->message = QStringLiteral("удалённый архив требует пароль или ключ, которых у программы нет: "
                                       "настройте вход по ключу ssh (ssh-agent) или доступ без пароля");
    git_error_set_str(GIT_ERROR_NET, exchange->message.toUtf8().constData());
    // GIT_EUSER ends the exchange, and the text reaches the user through exchange->message.
    return GIT_EUSER;
}

int pushStatus(const char* ref, const char* status, void* payload)
{
    // A null status means that the remote accepted the ref.
    if (status) {
        auto* exchange = static_cast<Exchange*>(payload);
        exchange->rejected = true;
        exchange->message = QStringLiteral("%1: %2").arg(QString::fromUtf8(ref), QString::fromUtf8(status));
    }
    return 0;
}

// The result keeps the address of exchange, so the Exchange must outlive the fetch or push that
// uses these callbacks.
git_remote_callbacks callbacks(Exchange& exchange)
{
    // The init functions rather than libgit2's initializer macros, which leave fields unnamed.
    git_remote_callbacks result;
    git_remote_init_callbacks(&result, GIT_REMOTE_CALLBACKS_VERSION);
    result.credentials = credentials;
    result.push_update_reference = pushStatus;
    result.transfer_progress = transferred;
    result.push_transfer_progress = pushed;
    result.payload = &exchange;
    return result;
}

// ssh://, https://, or user@host:path; anything else is a folder (C:\\ included).
bool isUrl(const QString& remote)
{
    // A drive letter puts the colon at index 1, so "> 1" leaves it a folder. The isAbsolute test
    // does the same for a full path with a colon further on, such as /mnt/a:b.
    return remote.contains(QStringLiteral("://"))
           || (remote.indexOf(QLatin1Char(':')) > 1 && !QFileInfo(remote).isAbsolute());
}

// A folder is taken as it is written; git wants its full path.
QString remoteUrl(const QString& remote)
{
    return isUrl(remote) ? remote : QFileInfo(remote).absoluteFilePath();
}

// Returns the remote "origin" with the URL from the settings, creating it or correcting the stored
// URL when the two differ.
Git::Remote originFor(git_repository* repo, const QString& remote)
{
    // git would call a missing folder an unknown protocol.
    if (!isUrl(remote) && !QFileInfo(remote).isDir())
        throw ArchiveFailure(
            QStringLiteral("Архив станций, %1: папки нет (общий диск не подключён?)").arg(remoteContext(remote)));
    const QByteArray url = remoteUrl(remote).toUtf8();
    git_remote* found = nullptr;
    int code = git_remote_lookup(&found, repo, kRemoteName);
    if (code == GIT_ENOTFOUND) {
        Git::check(git_remote_create(&found, repo, kRemoteName, url.constData()), remoteContext(remote));
        return Git::Remote(found);
    }
    Git::check(code, remoteContext(remote));
    Git::Remote owned(found);
    if (url != git_remote_url(found)) {
        Git::check(git_remote_set_url(repo, kRemoteName, url.constData()), remoteContext(remote));
        // git_remote_set_url changes the repository's configuration and not the remote already
        // loaded, so that one is dropped and looked up again.
        owned.reset();
        Git::check(git_remote_lookup(&found, repo, kRemoteName), remoteContext(remote));
        owned.reset(found);
    }
    return owned;
}

// Picks the most telling reason: the watchdog's if it ran out, then what a callback noted, then
// libgit2's own error. The text is stripped of the password before it is thrown.
[[noreturn]] void failExchange(int code, const Exchange& exchange, const QString& remote,
                               const std::optional<NetworkGuard>& guard = std::nullopt)
{
    const QString why = guard && guard->timedOut()   ? guard->reason()
                        : exchange.message.isEmpty() ? Git::lastError(code)
                                                     : exchange.message;
    throw ArchiveFailure(
        QStringLiteral("Архив станций, %1: %2").arg(remoteContext(remote), withoutPassword(why, remote)));
}

// Only a remote across the network needs the watchdog.
void guardFor(std::optional<NetworkGuard>& guard, const QString& remote, const NetworkTimeouts& timeouts)
{
    // The guard is built in the caller's optional, so it lasts through the transfer and can still
    // be asked for its reason afterwards. For a folder the optional stays empty.
    if (isUrl(remote))
        guard.emplace(timeouts);
}

void fetch(git_repository* repo, const QString& remote, const NetworkTimeouts& timeouts)
{
    // A lock left on the tracking ref by a killed program would make the fetch fail when it
    // updates that ref.
    ArchiveCommits::removeStaleLock(repo, ArchiveCommits::RemoteBranch);
    const Git::Remote origin = originFor(repo, remote);
    Exchange exchange;
    git_fetch_options options;
    git_fetch_options_init(&options, GIT_FETCH_OPTIONS_VERSION);
    options.callbacks = callbacks(exchange);
    char* specs[] = {const_cast<char*>(kFetchSpec)};
    const git_strarray refspecs = {specs, 1};
    // Declared outside the call so that failExchange can see whether the time ran out.
    std::optional<NetworkGuard> guard;
    guardFor(guard, remote, timeouts);
    const int code = git_remote_fetch(origin.get(), &refspecs, &options, "fetch");
    if (code < 0)
        failExchange(code, exchange, remote, guard);
}

// The author time of the version that gave the folder its files on the side from tip,
// looking no further back than base.
qint64 versionTime(git_repository* repo, const git_oid& tip, const std::optional<git_oid>& base, const QString& folder,
                   const git_oid& files)
{
    const Git::Commit version = ArchiveCommits::versionWith(repo, tip, base, folder, files);
    // Zero when no such version is found before base, which makes that side the older one in
    // mergedTree.
    return version ? git_commit_author(version.get())->when.time : 0;
}

// Station by station: a folder changed on one side takes that side's files; one changed on
// both takes the files of the newer version. The files of one version stay together. Two
// archives that began apart (no base) merge as if from an empty one.
git_oid mergedTree(git_repository* repo, const git_oid& ours, const git_oid& theirs, const std::optional<git_oid>& base)
{
    // The trees are held in variables because the ids compared below point into them.
    const Git::Tree ourTree = ArchiveCommits::treeOf(ArchiveCommits::commit(repo, ours).get());
    const Git::Tree theirTree = ArchiveCommits::treeOf(ArchiveCommits::commit(repo, theirs).get());
    const Git::Tree baseTree = base ? ArchiveCommits::treeOf(ArchiveCommits::commit(repo, *base).get()) : Git::Tree();
    git_treebuilder* builder = nullptr;
    // The builder starts with our tree, so folders that only we have or only we changed need no
    // step of their own. The loop puts in what theirs should replace.
    Git::check(git_treebuilder_new(&builder, repo, ourTree.get()), QStringLiteral("слияние"));
    const Git::TreeBuilder owned(builder);
    for (size_t i = 0; i < git_tree_entrycount(theirTree.get()); ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(theirTree.get(), i);
        const QString folder = QString::fromUtf8(git_tree_entry_name(entry));
        const git_oid* theirFiles = git_tree_entry_id(entry);
        const git_oid* ourFiles = ArchiveCommits::folderIn(ourTree.get(), folder);
        const git_oid* baseFiles = baseTree ? ArchiveCommits::folderIn(baseTree.get(), folder) : nullptr;
        // Nothing to take: their side left the folder as it was in base, or both sides ended with
        // the same files.
        if (ArchiveCommits::same(theirFiles, baseFiles) || ArchiveCommits::same(theirFiles, ourFiles))
            continue;
        // A folder we lack counts as changed on their side alone and is taken over.
        const bool bothChanged = ourFiles && !ArchiveCommits::same(ourFiles, baseFiles);
        if (bothChanged
            && versionTime(repo, ours, base, folder, *ourFiles) >= versionTime(repo, theirs, base, folder, *theirFiles))
            continue;
        Git::check(git_treebuilder_insert(nullptr, builder, git_tree_entry_name(entry), theirFiles, GIT_FILEMODE_TREE),
                   QStringLiteral("слияние"));
    }
    git_oid id;
    Git::check(git_treebuilder_write(&id, builder), QStringLiteral("слияние"));
    return id;
}

// Brings the fetched tracking ref into the local branch by whichever way is enough: nothing,
// moving the branch forward, or a merge commit.
void merge(const StationArchive& archive, git_repository* repo)
{
    const std::optional<git_oid> theirs = ArchiveCommits::tip(repo, ArchiveCommits::RemoteBranch);
    if (!theirs)
        return;
    ArchiveCommits::retried(repo, [&] {
        // Read anew in each attempt: it is both a side of the merge and the tip that advance
        // expects to find.
        const std::optional<git_oid> ours = ArchiveCommits::tip(repo, ArchiveCommits::Branch);
        // An archive without a version yet simply starts at the remote's tip.
        if (!ours)
            return ArchiveCommits::advance(repo, *theirs, ours, QStringLiteral("fetch"));
        Git::ensureWhole(repo, *ours);
        Git::ensureWhole(repo, *theirs);
        git_oid found;
        // GIT_ENOTFOUND means that the two histories share no commit, which is a valid case here;
        // base then stays empty.
        const int code = git_merge_base(&found, repo, &*ours, &*theirs);
        if (code != GIT_ENOTFOUND)
            Git::check(code, QStringLiteral("слияние"));
        const std::optional<git_oid> base = code == GIT_ENOTFOUND ? std::nullopt : std::optional<git_oid>(found);
        // The common ancestor is their tip, so our branch already contains everything fetched.
        if (base && git_oid_equal(&*base, &*theirs))
            return true;
        // The common ancestor is our tip: theirs continues it, and moving the branch is enough
        // without a merge commit.
        if (base && git_oid_equal(&*base, &*ours))
            return ArchiveCommits::advance(repo, *theirs, ours, QStringLiteral("fetch"));
        const git_oid tree = mergedTree(repo, *ours, *theirs, base);
        // Naming both tips as parents makes theirs an ancestor of the result, so the push that
        // follows is a plain move forward.
        const git_oid id =
            ArchiveCommits::write(repo, tree, {*ours, *theirs}, QStringLiteral("Слияние с удалённым архивом\n"),
                                  archive.author(), QDateTime::currentDateTime());
        return ArchiveCommits::advance(repo, id, ours, QStringLiteral("merge"));
    });
}

// A folder's repository is moved on here rather than by libgit2's local transport, which
// overwrites the branch with whatever it pushes: the objects go in as one pack, then the
// branch moves only from the commit this archive fetched, under git's lock.
bool pushToFolder(git_repository* repo, const QString& remote)
{
    const QString context = remoteContext(remote);
    const Git::Repository target = Git::open(remoteUrl(remote));
    const std::optional<git_oid> ours = ArchiveCommits::tip(repo, ArchiveCommits::Branch);
    const std::optional<git_oid> fetched = ArchiveCommits::tip(repo, ArchiveCommits::RemoteBranch);
    const std::optional<git_oid> theirs = ArchiveCommits::tip(target.get(), ArchiveCommits::Branch);
    // The target must still stand where the last fetch saw it, or be empty in both views.
    // Otherwise sync has to fetch and merge the newer state first.
    if (!ArchiveCommits::same(theirs ? &*theirs : nullptr, fetched ? &*fetched : nullptr))
        return false;
    using PackBuilder = Git::Owned<git_packbuilder, git_packbuilder_free>;
    git_packbuilder* builder = nullptr;
    Git::check(git_packbuilder_new(&builder, repo), context);
    const PackBuilder ownedBuilder(builder);
    git_revwalk* walker = nullptr;
    Git::check(git_revwalk_new(&walker, repo), context);
    const Git::RevWalk ownedWalker(walker);
    // Needs a local branch; sync returns before pushing when there is none.
    Git::check(git_revwalk_push(walker, &*ours), context);
    if (fetched)
        Git::check(git_revwalk_hide(walker, &*fetched), context);
    Git::check(git_packbuilder_insert_walk(builder, walker), context);
    const QByteArray packs =
        QFile::encodeName(QString::fromUtf8(git_repository_path(target.get())) + QStringLiteral("objects/pack"));
    // The objects must be in the target before its branch moves: in the other order a reader could
    // find a branch whose commit is not there yet.
    Git::check(git_packbuilder_write(builder, packs.constData(), 0, nullptr, nullptr), context);
    git_reference* ref = nullptr;
    // The same compare-and-set as in ArchiveCommits::advance, against the target. It catches a
    // move made after the check above, while the pack was being written.
    const int code =
        theirs ? git_reference_create_matching(&ref, target.get(), ArchiveCommits::Branch, &*ours, 1, &*theirs, "push")
               : git_reference_create(&ref, target.get(), ArchiveCommits::Branch, &*ours, 0, "push");
    git_reference_free(ref);
    if (code == GIT_EMODIFIED || code == GIT_ELOCKED || code == GIT_EEXISTS)
        return false;
    Git::check(code, context);
    // No libgit2 push ran, so the tracking ref is set by hand; otherwise unsentVersions would go
    // on counting the versions just delivered.
    Git::check(git_reference_create(&ref, repo, ArchiveCommits::RemoteBranch, &*ours, 1, "push"), context);
    git_reference_free(ref);
    return true;
}

// False when the remote refused, as it does when it moved on meanwhile; refusal then holds
// what it said.
bool push(git_repository* repo, const QString& remote, const NetworkTimeouts& timeouts, QString& refusal)
{
    if (!isUrl(remote))
        return pushToFolder(repo, remote);
    const Git::Remote origin = originFor(repo, remote);
    Exchange exchange;
    git_push_options options;
    git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    options.callbacks = callbacks(exchange);
    char* specs[] = {const_cast<char*>(kPushSpec)};
    const git_strarray refspecs = {specs, 1};
    std::optional<NetworkGuard> guard;
    guardFor(guard, remote, timeouts);
    const int code = git_remote_push(origin.get(), &refspecs, &options);
    // The remote has commits we have not fetched. refusal is left as it was, since another round
    // can settle this.
    if (code == GIT_ENONFASTFORWARD)
        return false;
    if (code < 0)
        failExchange(code, exchange, remote, guard);
    // The transport succeeded but the remote declined the ref; its words are kept in case the
    // rounds run out.
    if (exchange.rejected) {
        refusal = exchange.message;
        return false;
    }
    return true;
}

} // namespace

namespace ArchiveSync {

// Works from the tracking ref without contacting the remote, so the count is as fresh as the last
// exchange. Before the first one there is no such ref and the whole history counts. Merge commits
// are not counted, as forEachVersion passes them by.
int unsentVersions(const StationArchive& archive, const QString& remote)
{
    if (remote.isEmpty())
        return 0;
    const Git::Repository repo = Git::open(archive.folder());
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    if (!head)
        return 0;
    int count = 0;
    ArchiveCommits::forEachVersion(repo.get(), *head, ArchiveCommits::tip(repo.get(), ArchiveCommits::RemoteBranch),
                                   [&](git_commit*, const QStringList&) {
                                       ++count;
                                       return true;
                                   });
    return count;
}

// The receiving half of sync: local versions are merged with the remote's but not sent.
void pull(const StationArchive& archive, const QString& remote, const NetworkTimeouts& timeouts)
{
    const Git::Repository repo = Git::open(archive.folder());
    fetch(repo.get(), remote, timeouts);
    merge(archive, repo.get());
}

void sync(const StationArchive& archive, const QString& remote, const NetworkTimeouts& timeouts)
{
    const Git::Repository repo = Git::open(archive.folder());
    QString refusal;
    for (int attempt = 0; attempt < kPushAttempts; ++attempt) {
        // Two archives that keep refusing each other in step fall out of it.
        if (attempt > 0)
            QThread::msleep(50 + QRandomGenerator::global()->bounded(200));
        // Fetching belongs inside the loop: a push fails mostly because the remote moved, and the
        // next try must build on its new tip.
        fetch(repo.get(), remote, timeouts);
        merge(archive, repo.get());
        const std::optional<git_oid> ours = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
        const std::optional<git_oid> theirs = ArchiveCommits::tip(repo.get(), ArchiveCommits::RemoteBranch);
        // Nothing to send: the archive has no version, or the merge left it exactly at the
        // remote's tip.
        if (!ours || (theirs && git_oid_equal(&*ours, &*theirs)))
            return;
        if (push(repo.get(), remote, timeouts, refusal))
            return;
    }
    // A refusal noted in one of the rounds explains more than the general message about a busy
    // archive.
    if (!refusal.isEmpty())
        throw ArchiveFailure(QStringLiteral("Архив станций, %1: %2").arg(remoteContext(remote), refusal));
    throw ArchiveFailure(QStringLiteral("Архив станций, %1: архив меняется другими быстрее, чем удаётся отправить")
                             .arg(remoteContext(remote)));
}

// Keeps the user name and hides the password: user:pw@ after the scheme becomes user:***@. A
// remote without a scheme or without a password comes back unchanged.
QString maskedUrl(const QString& remote)
{
    static const QRegularExpression password(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:]*):[^/@]*@"));
    QString masked = remote;
    return masked.replace(password, QStringLiteral("\\1:***@"));
}

// Empty for zero or less, so a caller can show the text as it is. The three forms are those
// Russian uses after 1, 2 and 5.
QString unsentText(int count)
{
    if (count <= 0)
        return {};
    return QStringLiteral("Архив: ")
           + russianCount(count, QStringLiteral("версия не отправлена"), QStringLiteral("версии не отправлены"),
                          QStringLiteral("версий не отправлено"));
}

} // namespace ArchiveSync
