#pragma once
// Where the station session keeps what it read from and wrote to a controller: a version
// after a read, one of what the controller held before a write, one after the write. The
// station archive implements it (archive/StationRecorder); the interface lives here, below
// both the session and the archive, so that neither sees the other.
//
// Raises nothing: a step that could not be kept says why in its outcome.

#include <QString>

class TankTables;
class TTerminalConfig;

class StationJournal {
public:
    enum class Step { Read, BeforeWrite, AfterWrite };

    struct Outcome {
        QString id; // the station's newest version; empty when the archive failed
        QString shortId; // the id as shown and typed
        bool added = false;
        // Before a write, when the archive failed: the backup file that keeps what the
        // controller held instead; empty when none could be written either.
        QString backup;
        QString failure; // why the archive (and the backup) could not take it

        // What the controller held is kept somewhere: a version or a backup file.
        bool kept() const { return !id.isEmpty() || !backup.isEmpty(); }
        // "Версия архива: ID", or the failure.
        QString text() const { return id.isEmpty() ? failure : QStringLiteral("Версия архива: %1").arg(shortId); }
    };

    // What a step that failed did not keep, for the front ends to show; empty when it was kept
    // in the archive. The operation itself went on: the next read records it again.
    static QString warning(Step step, const Outcome& outcome)
    {
        if (!outcome.id.isEmpty())
            return {};
        switch (step) {
        case Step::Read:
            return QStringLiteral("считанное не сохранено в архиве: %1").arg(outcome.failure);
        case Step::BeforeWrite:
            return QStringLiteral("то, что было в контроллере, не сохранено в архиве: %1").arg(outcome.failure);
        case Step::AfterWrite:
            break;
        }
        return QStringLiteral("записанное не сохранено в архиве: %1").arg(outcome.failure);
    }

    virtual ~StationJournal() = default;

    // What was read, when it differs from the station's newest version.
    virtual Outcome recordRead(const TTerminalConfig& config, const TankTables& tables) = 0;
    // What the controller holds before a write overwrites it; a backup file when the
    // archive cannot take it.
    virtual Outcome recordBeforeWrite(const TTerminalConfig& config, const TankTables& tables) = 0;
    // What the controller holds after a verified write, with the differences from before.
    virtual Outcome recordWrite(const TTerminalConfig& before, const TankTables& beforeTables,
                                const TTerminalConfig& after, const TankTables& afterTables) = 0;
};
