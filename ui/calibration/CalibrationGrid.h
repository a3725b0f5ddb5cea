#pragma once
// The calibration table as a grid a spreadsheet user knows: one row per level, the level
// fixed beside its volume. Enter and the arrows move, Delete clears, nothing inserts or
// removes a row; Ctrl+C copies the selection, Ctrl+V hands the clipboard to the owner.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

// Rows of level and volume text; the volume is kept as typed until the check reads it.
class CalibrationRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LevelColumn = 0, VolumeColumn = 1 };

    explicit CalibrationRows(QObject* parent = nullptr);

    void setVolumes(const QStringList& volumes);
    const QStringList& volumes() const { return FVolumes; }
    void setVolume(int row, const QString& text);
    // Rows from first on, as one edit.
    void replaceVolumes(int first, const QStringList& texts);

    // The row shown white on maroon, with the message as its tooltip; -1 for none.
    void setErrorRow(int row, const QString& message);
    int errorRow() const { return FErrorRow; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A volume changed by the user or by a paste; filling does not count.
    void volumesEdited();

private:
    QStringList FVolumes;
    int FErrorRow = -1;
    QString FErrorMessage;
};

class CalibrationGrid : public QTableView {
    Q_OBJECT
public:
    explicit CalibrationGrid(QWidget* parent = nullptr);

    CalibrationRows* rows() const { return FRows; }
    // The volume cell of row, current and in view.
    void goToRow(int row);

signals:
    // Ctrl+V with this text; row is the current row.
    void pasteRequested(const QString& text, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void copySelection();
    void clearVolumes();
    void moveDown();

    CalibrationRows* FRows;
    bool FMoving = false;
};
