/*
 * Turns a station's files into git blobs, trees and commits, and reads them back, through libgit2.
 * A write builds the station's tree first, then, in a step that can be repeated, reads the branch
 * tip, picks the folder, puts the tree into the root and moves the branch. Reads also start at the
 * tip: histories walk the commits, while current files come straight from the tip's tree. When a
 * configuration is matched to a folder, the registration decoded from the image stored there
 * decides, not the folder's name.
 */
#include "archive/StationArchive.h"

#include "archive/ArchiveCommits.h"
#include "archive/ArchivePacking.h"
#include "archive/ArchivedPasswords.h"
#include "archive/GitHandles.h"
#include "base/WindowsText.h"
#include "record/ConfigImage.h"

#include <QDir>
#include <QSysInfo>

namespace {

const QString kContext = QStringLiteral("файлы станции");

// Callers pass constData() of the returned temporary to libgit2. It lives until the end of the
// calling statement, so the pointer must not be kept beyond it.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

QString shortText(const QByteArray& bytes)
{
    return fromWindows1251(bytes).trimmed();
}

// Copies everything out of the commit, whose strings libgit2 owns, so the result may outlive it.
StationVersion versionOf(git_commit* commit)
{
    const git_signature* author = git_commit_author(commit);
    StationVersion version;
    version.id = Git::toHex(*git_commit_id(commit));
    // Git keeps the offset in minutes and Qt wants seconds: 180 becomes 10800, which is UTC+3.
    version.when = QDateTime::fromSecsSinceEpoch(author->when.time, Qt::OffsetFromUTC, author->when.offset * 60);
    version.author = QString::fromUtf8(author->name);
    version.email = QString::fromUtf8(author->email);
    version.title = QString::fromUtf8(git_commit_summary(commit)).trimmed();
    // Null when the message has only a title.
    const char* body = git_commit_body(commit);
    version.body = body ? QString::fromUtf8(body).trimmed() : QString();
    return version;
}

// A missing entry gives an empty array, not a failure, so the caller cannot tell it from an empty
// file.
QByteArray blobBytes(git_repository* repo, const git_tree* folder, const QString& name)
{
    const git_tree_entry* entry = git_tree_entry_byname(folder, utf8(name).constData());
    if (!entry)
        return {};
    Git::ensureWhole(repo, *git_tree_entry_id(entry));
    git_blob* blob = nullptr;
    Git::check(git_blob_lookup(&blob, repo, git_tree_entry_id(entry)), QStringLiteral("файл %1").arg(name));
    const Git::Blob owned(blob);
    // The raw content belongs to the blob, which is freed on return, hence the copy. The explicit
    // size keeps zero bytes in the data.
    return QByteArray(static_cast<const char*>(git_blob_rawcontent(blob)), qsizetype(git_blob_rawsize(blob)));
}

Git::Tree subtree(git_repository* repo, const git_oid& id)
{
    Git::ensureWhole(repo, id);
    git_tree* tree = nullptr;
    Git::check(git_tree_lookup(&tree, repo, &id), kContext);
    return Git::Tree(tree);
}

// Files is filled by position and its members are all byte arrays, so a changed order would still
// compile but mix up the contents.
VersionFiles::Files filesOf(git_repository* repo, const git_tree* folder)
{
    return {blobBytes(repo, folder, VersionFiles::ConfigFile), blobBytes(repo, folder, VersionFiles::ImageFile),
            blobBytes(repo, folder, VersionFiles::TablesFile)};
}

// A tree's id follows from its entries' names, modes and contents alone, so the same files give
// the same id every time; record() relies on this to spot an unchanged station. The builder sorts
// the entries, so their order here does not matter.
git_oid folderTree(git_repository* repo, const VersionFiles::Files& files)
{
    git_treebuilder* builder = nullptr;
    Git::check(git_treebuilder_new(&builder, repo, nullptr), kContext);
    const Git::TreeBuilder owned(builder);
    const std::pair<QString, const QByteArray*> entries[] = {{VersionFiles::ConfigFile, &files.cfg},
                                                             {VersionFiles::ImageFile, &files.image},
                                                             {VersionFiles::TablesFile, &files.tables}};
    for (const auto& [name, bytes] : entries) {
        git_oid blob;
        Git::check(git_blob_create_from_buffer(&blob, repo, bytes->constData(), size_t(bytes->size())), kContext);
        Git::check(git_treebuilder_insert(nullptr, builder, utf8(name).constData(), &blob, GIT_FILEMODE_BLOB),
                   kContext);
    }
    git_oid id;
    Git::check(git_treebuilder_write(&id, builder), kContext);
    return id;
}

// Starting the builder from the root carries over the other stations' folders, and the insert
// replaces an entry of the same name. A null root, as for the first version, gives a tree with
// this folder alone.
git_oid withFolder(git_repository* repo, const git_tree* root, const QString& folder, const git_oid& tree)
{
    git_treebuilder* builder = nullptr;
    Git::check(git_treebuilder_new(&builder, repo, root), kContext);
    const Git::TreeBuilder owned(builder);
    Git::check(git_treebuilder_insert(nullptr, builder, utf8(folder).constData(), &tree, GIT_FILEMODE_TREE), kContext);
    git_oid id;
    Git::check(git_treebuilder_write(&id, builder), kContext);
    return id;
}

// Who a station is: its organization and name as the controller holds them. Two stations
// with names that clean up to one folder are still two stations.
struct Registration {
    // Trimmed Windows-1251 bytes, compared exactly, so names that differ in case are different
    // stations.
    QByteArray organization;
    QByteArray name;

    static Registration of(const TTerminalConfig& config)
    {
        return {TTerminalConfig::GetShortString(config.azsinfo.organization).trimmed(),
                TTerminalConfig::GetShortString(config.azsinfo.name).trimmed()};
    }
    bool operator==(const Registration& other) const
    {
        return organization == other.organization && name == other.name;
    }
};

// An image that is absent or of another size is not decoded: the configuration stays as
// constructed and the caller compares that, with no failure raised.
TTerminalConfig configIn(git_repository* repo, const git_oid& folder)
{
    TTerminalConfig config;
    const QByteArray image = blobBytes(repo, subtree(repo, folder).get(), VersionFiles::ImageFile);
    if (image.size() == ConfigLayout::ImageSize)
        ConfigImage::toConfig(image, config);
    return config;
}

// Folders of the root that git on Windows or macOS would take for this one.
QStringList foldersLike(const git_tree* root, const QString& folder)
{
    // A null root, meaning an archive without versions, gives an empty list, so any name counts as
    // free.
    QStringList found;
    for (size_t i = 0; root && i < git_tree_entrycount(root); ++i) {
        const QString name = QString::fromUtf8(git_tree_entry_name(git_tree_entry_byindex(root, i)));
        if (name.compare(folder, Qt::CaseInsensitive) == 0)
            found.append(name);
    }
    return found;
}

// The folders a station may have, in order: its cleaned-up name (the only one before two
// stations could clash), then with its organization, then numbered.
QStringList folderChoices(const Registration& station)
{
    // If the name cleans up to A and the organization to B, the choices are A, A_B, A_B_2 to
    // A_B_99; without an organization they are A, A_2 to A_99. A changed order or spelling would
    // stop folderFor() from finding folders already in the archive.
    const QString plain = VersionFiles::folderFor(station.name);
    QStringList choices {plain};
    const QString withOrganization = station.organization.isEmpty()
                                         ? plain
                                         : plain + QLatin1Char('_') + VersionFiles::folderFor(station.organization);
    if (withOrganization != plain)
        choices.append(withOrganization);
    for (int i = 2; i <= 99; ++i)
        choices.append(withOrganization + QLatin1Char('_') + QString::number(i));
    return choices;
}

// The folder that holds this station's versions, or the first free one when none does.
QString folderFor(git_repository* repo, const git_tree* root, const Registration& station, bool freeOneWhenNone)
{
    // All choices are searched for the station before a free one is considered. Taking the first
    // free name on the way could give a station a second folder and split its history.
    const QStringList choices = folderChoices(station);
    for (const QString& choice : choices) {
        const git_oid* id = root ? ArchiveCommits::folderIn(root, choice) : nullptr;
        if (id && Registration::of(configIn(repo, *id)) == station)
            return choice;
    }
    if (!freeOneWhenNone)
        return {};
    for (const QString& choice : choices) {
        // Any root entry with such a name makes it taken, whether or not it is a folder.
        if (foldersLike(root, choice).isEmpty())
            return choice;
    }
    throw ArchiveFailure(QStringLiteral("Архив станций: для станции %1 нет свободной папки").arg(choices.first()));
}

// The blank line after the title is what makes git treat the rest as the body, so versionOf() can
// read the two apart again.
QString message(const QString& title, const QStringList& differences)
{
    return differences.isEmpty()
               ? title + QLatin1Char('\n')
               : title + QStringLiteral("\n\n") + differences.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

ArchiveAuthor ArchiveAuthor::fromSystem()
{
    // USERNAME is used only when USER is not set at all. A variable that is set but empty gets
    // through, so the check below supplies a name: libgit2 refuses a signature with an empty one.
    QString login = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    if (login.isEmpty())
        login = QStringLiteral("tolv-conf");
    const QString host = QSysInfo::machineHostName();
    return {login, host.isEmpty() ? login : login + QLatin1Char('@') + host};
}

// Only a missing or empty folder gets a new repository. One that holds anything must already open
// as a repository, so nothing is ever created among other files.
StationArchive::StationArchive(QString folder, ArchiveAuthor author)
    : FFolder(std::move(folder))
    , FAuthor(std::move(author))
{
    Git::ensureInitialised();
    Git::workOn(FFolder);
    const QDir dir(FFolder);
    if (dir.exists() && !dir.isEmpty()) {
        const Git::Repository repo = Git::open(FFolder);
        // A damaged branch or newest version shows now, not in the middle of a write.
        if (const std::optional<git_oid> tip = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch))
            ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *tip).get());
        return;
    }
    git_repository_init_options options;
    git_repository_init_options_init(&options, GIT_REPOSITORY_INIT_OPTIONS_VERSION);
    options.flags = GIT_REPOSITORY_INIT_BARE | GIT_REPOSITORY_INIT_MKPATH;
    // Named here so that the user's git configuration does not choose the first branch.
    options.initial_head = "main";
    git_repository* repo = nullptr;
    Git::check(git_repository_init_ext(&repo, utf8(QDir::toNativeSeparators(FFolder)).constData(), &options),
               QStringLiteral("не удалось создать %1").arg(QDir::toNativeSeparators(FFolder)));
    // This handle only served to create the repository; later calls open their own.
    git_repository_free(repo);
}

StationArchive::Recorded StationArchive::record(const TTerminalConfig& config, const TankTables& tables,
                                                const QString& title, const QStringList& differences,
                                                const QDateTime& when) const
{
    const Git::Repository repo = Git::open(FFolder);
    Recorded result;
    const Registration registration = Registration::of(config);
    // Built once, outside the retried step, because it does not depend on the branch. Passwords
    // are replaced before the files are made, so unless they are kept, a changed password alone
    // adds no version.
    const git_oid station = folderTree(
        repo.get(),
        VersionFiles::fromStation(FKeepPasswords ? config : ArchivedPasswords::withoutPasswords(config), tables));
    // Everything that depends on the tip is worked out inside, since another program may move the
    // branch between attempts. False means the branch was not advanced; true ends the work, with
    // or without a new commit.
    ArchiveCommits::retried(repo.get(), [&] {
        const std::optional<git_oid> parent = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
        Git::Tree root;
        if (parent)
            root = ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *parent).get());
        result.folder = folderFor(repo.get(), root.get(), registration, true);
        const git_oid* newest = root ? ArchiveCommits::folderIn(root.get(), result.folder) : nullptr;
        if (newest && git_oid_equal(newest, &station)) {
            // The tip may be another station's version, so its id would be wrong here; the commit
            // that gave this folder its files is looked up instead.
            if (const Git::Commit same =
                    ArchiveCommits::versionWith(repo.get(), *parent, std::nullopt, result.folder, station))
                result.id = Git::toHex(*git_commit_id(same.get()));
            result.added = false;
            return true;
        }
        const git_oid tree = withFolder(repo.get(), root.get(), result.folder, station);
        const QList<git_oid> parents = parent ? QList<git_oid> {*parent} : QList<git_oid> {};
        const git_oid id = ArchiveCommits::write(repo.get(), tree, parents, message(title, differences), FAuthor, when);
        // When this fails, the commit just written stays behind as an object no branch refers to,
        // and the next attempt writes another on the new tip.
        if (!ArchiveCommits::advance(repo.get(), id, parent, title))
            return false;
        result.id = Git::toHex(id);
        result.added = true;
        return true;
    });
    return result;
}

void StationArchive::pack() const
{
    ArchivePacking::packIfDue(Git::open(FFolder).get());
}

QList<ArchivedStation> StationArchive::stations() const
{
    const Git::Repository repo = Git::open(FFolder);
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    if (!head)
        return {};
    // The map sorts by folder, which gives the result its order.
    QMap<QString, ArchivedStation> found;
    ArchiveCommits::forEachVersion(repo.get(), *head, std::nullopt,
                                   [&](git_commit* commit, const QStringList& changed) {
                                       for (const QString& folder : changed) {
                                           ArchivedStation& station = found[folder];
                                           // The count is 0 only at the first commit met for a
                                           // folder, so the date is taken once; it is the last
                                           // change because the walk starts from the newest.
                                           if (station.versions++ == 0)
                                               station.lastChange = versionOf(commit).when;
                                       }
                                       return true;
                                   });
    const Git::Tree root = ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *head).get());
    QList<ArchivedStation> result;
    for (auto it = found.begin(); it != found.end(); ++it) {
        const git_oid* id = ArchiveCommits::folderIn(root.get(), it.key());
        // A folder that appears in the history but not in the tip's tree is left out.
        if (!id)
            continue;
        TTerminalConfig config;
        ConfigImage::toConfig(blobBytes(repo.get(), subtree(repo.get(), *id).get(), VersionFiles::ImageFile), config);
        ArchivedStation station = it.value();
        station.folder = it.key();
        station.name = shortText(TTerminalConfig::GetShortString(config.azsinfo.name));
        station.organization = shortText(TTerminalConfig::GetShortString(config.azsinfo.organization));
        station.address = shortText(TTerminalConfig::GetShortString(config.azsinfo.address));
        result.append(station);
    }
    return result;
}

// Tries an exact folder first, then the registered name, then the cleaned-up name as a folder, so
// a folder name wins over a station name spelled the same.
QString StationArchive::findStation(const QString& nameOrFolder) const
{
    const Git::Repository repo = Git::open(FFolder);
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    if (!head)
        return {};
    const Git::Tree root = ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *head).get());
    if (ArchiveCommits::folderIn(root.get(), nameOrFolder))
        return nameOrFolder;
    // By the name as read: each folder that may hold it, whose station has that name.
    const QByteArray name = toWindows1251(nameOrFolder.trimmed());
    const QString plain = VersionFiles::folderFor(name);
    QStringList found;
    QStringList described;
    for (size_t i = 0; i < git_tree_entrycount(root.get()); ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(root.get(), i);
        const QString folder = QString::fromUtf8(git_tree_entry_name(entry));
        // The organization is unknown here, so folderChoices() cannot be used. The prefix only
        // narrows the search: A_B may be station A of organization B or a station named A_B, and
        // the registration tells which.
        if (git_tree_entry_type(entry) != GIT_OBJECT_TREE
            || (folder != plain && !folder.startsWith(plain + QLatin1Char('_'))))
            continue;
        const Registration station = Registration::of(configIn(repo.get(), *git_tree_entry_id(entry)));
        if (station.name == name) {
            found.append(folder);
            described.append(QStringLiteral("%1 (%2)").arg(folder, shortText(station.organization)));
        }
    }
    if (found.size() > 1)
        throw ArchiveFailure(QStringLiteral("Архив станций: станций \"%1\" несколько: %2; укажите папку")
                                 .arg(nameOrFolder.trimmed(), described.join(QStringLiteral(", "))));
    if (found.size() == 1)
        return found.first();
    // A folder of an older archive whose newest version has another name.
    return ArchiveCommits::folderIn(root.get(), plain) ? plain : QString();
}

QString StationArchive::folderOf(const TTerminalConfig& config) const
{
    const Git::Repository repo = Git::open(FFolder);
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    if (!head)
        return {};
    const Git::Tree root = ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *head).get());
    // False makes an unknown station give an empty string where record() would be offered a free
    // folder.
    return folderFor(repo.get(), root.get(), Registration::of(config), false);
}

QList<StationVersion> StationArchive::history(const QString& folder) const
{
    const Git::Repository repo = Git::open(FFolder);
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    QList<StationVersion> versions;
    if (head) {
        ArchiveCommits::forEachVersionOf(repo.get(), *head, folder, [&](git_commit* commit) {
            versions.append(versionOf(commit));
            return true;
        });
    }
    return versions;
}

// An empty id is answered from the files the folder holds now, any other by walking the folder's
// versions. Either way an empty id in the result means nothing was found, which also covers an
// archive without versions.
StationVersion StationArchive::version(const QString& folder, const QString& id) const
{
    const Git::Repository repo = Git::open(FFolder);
    StationVersion found;
    const std::optional<git_oid> head = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    if (head && id.isEmpty()) {
        // The newest version is the one that gave the folder the files it holds now.
        const Git::Tree root = ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *head).get());
        if (const git_oid* files = ArchiveCommits::folderIn(root.get(), folder)) {
            if (const Git::Commit newest = ArchiveCommits::versionWith(repo.get(), *head, std::nullopt, folder, *files))
                found = versionOf(newest.get());
        }
    } else if (head) {
        ArchiveCommits::forEachVersionOf(repo.get(), *head, folder, [&](git_commit* commit) {
            const StationVersion version = versionOf(commit);
            // The walk goes on after a match so that a second one is noticed: if 3f begins both
            // 3fa1 and 3fc2, the call raises instead of picking one.
            if (!version.id.startsWith(id, Qt::CaseInsensitive))
                return true;
            if (!found.id.isEmpty())
                throw ArchiveFailure(
                    QStringLiteral("Архив станций: версий %1@%2 несколько, укажите больше знаков").arg(folder, id));
            found = version;
            return true;
        });
    }
    if (found.id.isEmpty())
        throw ArchiveFailure(id.isEmpty()
                                 ? QStringLiteral("Архив станций: станции %1 нет").arg(folder)
                                 : QStringLiteral("Архив станций: у станции %1 нет версии %2").arg(folder, id));
    return found;
}

StationData StationArchive::content(const QString& folder, const QString& id) const
{
    const Git::Repository repo = Git::open(FFolder);
    std::optional<git_oid> commitId = ArchiveCommits::tip(repo.get(), ArchiveCommits::Branch);
    QString name = QStringLiteral("%1@").arg(folder);
    if (!id.isEmpty()) {
        // Besides completing a shortened id, this makes sure the commit changed this folder.
        // Another station's commit also has this folder in its tree, but is refused here.
        const StationVersion found = version(folder, id);
        name += found.shortId();
        // Gives the optional a value for libgit2 to write into; the parse needs the full id, not
        // the typed start.
        commitId.emplace();
        Git::check(git_oid_fromstr(&*commitId, found.id.toLatin1().constData()), kContext);
    }
    // The newest version's files are those the folder holds now.
    const Git::Tree root =
        commitId ? ArchiveCommits::treeOf(ArchiveCommits::commit(repo.get(), *commitId).get()) : Git::Tree();
    const git_oid* folderId = root ? ArchiveCommits::folderIn(root.get(), folder) : nullptr;
    if (!folderId)
        throw ArchiveFailure(QStringLiteral("Архив станций: станции %1 нет").arg(folder));
    return VersionFiles::toStation(filesOf(repo.get(), subtree(repo.get(), *folderId).get()), name);
}
