#pragma once
// The archive and the team's remote repository: fetch and merge what the others recorded,
// push what this archive recorded. Two engineers who changed one station both keep their
// versions in the history; the station's current files are those of the newer version.
// The remote is named by its URL: ssh (user@host:path, ssh://), https, or a folder holding a
// bare repository on a shared disk. A remote that asks for a password fails: nothing here
// may wait for a person. No message carries a password of the URL.

#include "archive/StationArchive.h"

// How long a network exchange may wait; tests shorten them.
struct NetworkTimeouts {
    int connectMs = 10 * 1000; // to make the connection
    int silenceMs = 30 * 1000; // without a byte moving either way
};

namespace ArchiveSync {

// Versions recorded here and not yet on the remote (as of the last fetch or push); 0 when
// there is no remote.
int unsentVersions(const StationArchive& archive, const QString& remote);

// Fetches from remote and merges into the archive. Raises ArchiveFailure with the remote's
// message when it cannot be reached, or when it stays silent past the time-outs.
void pull(const StationArchive& archive, const QString& remote, const NetworkTimeouts& timeouts = {});

// pull, then push, again when someone pushed in between. Raises ArchiveFailure with the
// remote's message.
void sync(const StationArchive& archive, const QString& remote, const NetworkTimeouts& timeouts = {});

// The remote as messages show it: a password in the URL becomes ***
// (http://engineer:***@host/...).
QString maskedUrl(const QString& remote);

// "Архив: 2 версии не отправлены"; empty when there are none.
QString unsentText(int count);

} // namespace ArchiveSync
