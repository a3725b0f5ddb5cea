#pragma once
// The station archive: a git repository of every version of every station. Each station has
// a folder (VersionFiles); each version is a commit that changes one folder, its message a
// first line and the differences in the editor's words. The repository is bare (no checked
// out files): the program builds each commit from objects, so nothing on disk can drift from
// the history, and `git clone` of the folder shows the files to anyone who wants them.
//
// A station is its registration, its organization and name: the first takes the folder of its
// cleaned-up name, another whose name cleans up the same (or differs only in case, or is a
// name Windows reserves) takes one with its organization added. Two stations never share a
// folder, and so never a history.
//
// Every call opens the repository anew, so that the window's background sync, the window and
// the command-line program may use one archive at once; git's own locks keep the branch whole
// and a ref that another program holds locked is tried again.
// Raises ArchiveFailure when the repository is damaged or cannot be written.

#include "archive/ArchiveFailure.h"
#include "archive/VersionFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct ArchiveAuthor {
    QString name;
    QString email;

    // The login name, and login@host as the address.
    static ArchiveAuthor fromSystem();
};

struct StationVersion {
    QString id; // the commit's full id
    QDateTime when;
    QString author;
    QString email;
    QString title; // the message's first line
    QString body; // the differences, one line each

    // The id as shown and typed: its first ShortId characters.
    QString shortId() const { return id.left(ShortId); }
    static constexpr int ShortId = 8;
};

struct ArchivedStation {
    QString folder;
    // The registration as the newest version holds it.
    QString name;
    QString organization;
    QString address;
    int versions = 0;
    QDateTime lastChange;
};

class StationArchive {
public:
    // Creates the repository when the folder holds none; raises ArchiveFailure when it
    // cannot, or when what is there is no readable repository.
    explicit StationArchive(QString folder, ArchiveAuthor author = ArchiveAuthor::fromSystem());

    const QString& folder() const { return FFolder; }
    const ArchiveAuthor& author() const { return FAuthor; }
    // Versions keep the passwords (settings "passwords=keep"); by default they hold
    // ArchivedPasswords::Mark in their place.
    void setKeepPasswords(bool keep) { FKeepPasswords = keep; }
    bool keepsPasswords() const { return FKeepPasswords; }

    struct Recorded {
        QString id; // the station's newest version afterwards
        QString folder;
        bool added = false; // false: the station was already the same as its newest version
    };
    // Commits the station as a new version unless its files are those of its newest version.
    Recorded record(const TTerminalConfig& config, const TankTables& tables, const QString& title,
                    const QStringList& differences, const QDateTime& when = QDateTime::currentDateTime()) const;

    // Packs the versions' objects when enough have gathered (ArchivePacking); takes long
    // enough to be done off the user's path, after the work that recorded them. Never fails.
    void pack() const;

    // Every station, by folder name.
    QList<ArchivedStation> stations() const;
    // The folder of a station given by its folder or its name as read; empty when none.
    // Raises ArchiveFailure naming the folders when stations of several organizations have
    // that name.
    QString findStation(const QString& nameOrFolder) const;
    // The folder of the station this configuration registers (organization and name); empty
    // when the archive has no version of it.
    QString folderOf(const TTerminalConfig& config) const;
    // The station's versions, newest first: the commits that changed its folder (a merge
    // that only took one side's version adds none).
    QList<StationVersion> history(const QString& folder) const;
    // The version with this id or an unambiguous start of it ("" = the newest).
    StationVersion version(const QString& folder, const QString& id) const;
    StationData content(const QString& folder, const QString& id) const;

private:
    QString FFolder;
    ArchiveAuthor FAuthor;
    bool FKeepPasswords = false;
};
