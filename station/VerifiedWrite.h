#pragma once
// The write step of a station operation: the image, its read-back, "reload", then each
// changed table with its read-back; and, when it stops, what reached the controller.

#include "station/StationContext.h"

#include <QByteArray>
#include <QList>

class VerifiedWrite : public StationOperation::Step {
public:
    VerifiedWrite(const TTerminalConfig& config, TankTables& tables, const Station::WritePart& part,
                  StationOperation::WriteOptions options);

    int commands() const override;
    void run(StationOperation::Context& context) override;
    QString written() const override;
    bool writes() const override { return true; }

private:
    enum class Stage { NotStarted, Config, Reload, Tables, Done };
    // How far the read-back of the file being written got.
    enum class Check { NotDone, Differs, Matches };

    // One controller file range: the chunks listed, then, when verified, the read-back of the
    // whole range and one more try of the chunks that differ. Raises the read-back's finding
    // through mismatch.
    void writeFile(StationOperation::Context& context, const QString& label, const QByteArray& fileName, qint32 offset,
                   const QByteArray& bytes, const QList<int>& chunks, bool verify,
                   const std::function<QString(qint32 offset)>& mismatch);
    void writeChunk(StationOperation::Context& context, const QByteArray& fileName, qint32 offset,
                    const QByteArray& bytes, int chunk);
    // Chunks whose bytes differ from the controller's; the first differing offset of the file.
    QList<int> readBack(StationOperation::Context& context, const QByteArray& fileName, qint32 offset,
                        const QByteArray& bytes, qint32& firstDifference);
    void sendReload(StationOperation::Context& context);

    QString configWritten() const;
    QString tableWritten() const;
    QString controllerHolds() const;

    // The image is read back whenever the write sends only some of it.
    bool verifiesConfig() const { return FOptions.verify || FOptions.changedOnly; }
    int readBacks(bool verify) const { return verify ? 1 : 0; }

    const TTerminalConfig& FConfig;
    TankTables& FTables;
    const StationOperation::WriteOptions FOptions;
    const QList<int> FConfigChunks;
    const QByteArray FImage;
    const QList<int> FTableOrder;

    // Filled as the write goes, for written().
    Stage FStage = Stage::NotStarted;
    int FTablePosition = 0;
    int FChunksAcknowledged = 0;
    int FChunksTotal = 0;
    Check FCheck = Check::NotDone;
    bool FReloadAcknowledged = false;
};
