#pragma once
// The modal editor of one tank's calibration table: one row per level, the level fixed
// beside its volume, the curve beside; "Сохранить" checks that every level has a volume and
// that the volumes rise, and copies the changed ones into the table. Tables come in from a
// certificate by paste or "Импорт…" and go out as CSV by "Экспорт…".

#include "config/TableImport.h"
#include "record/TankTables.h"

#include <QDialog>

#include <optional>

class CalibrationCurveView;
class CalibrationGrid;
class QPushButton;

class TfmTankCalibration : public QDialog {
    Q_OBJECT

public:
    // Fills the dialog from table, which it edits in place and must outlive it.
    explicit TfmTankCalibration(TTankTable& table, QWidget* parent = nullptr);

    // Shows the dialog for table modally; true when it was closed by a successful
    // "Сохранить".
    static bool Execute(TTankTable& table, QWidget* parent);

    int rowCount() const { return FRowCount; }
    CalibrationGrid* grid() const { return Editor; }

    // Puts a certificate's text into the grid through the preview: one column from startRow
    // down, two columns at their levels. A text that is no table is shown as an error.
    void importText(const QString& text, int startRow);

protected:
    // Seams for tests: a modal message box, the preview, the file dialogs.
    virtual void showInputError(const QString& message);
    virtual std::optional<TableImport::Result> previewImport(const TableImport::Source& source, int startRow);
    virtual QString chooseImportFile();
    virtual QString chooseExportFile();

private:
    void btnOkClick();
    void btnImportClick();
    void btnExportClick();
    void EditorChange();
    void pasted(const QString& text, int row);
    // The check of "Сохранить": on a failure the row is marked, made current and reported.
    bool checkRows(QVector<qint32>& values);

    void updateCurve();

    TTankTable& FTable;
    int FRowCount;
    CalibrationGrid* Editor;
    CalibrationCurveView* FCurveView;
    QPushButton* btnImport;
    QPushButton* btnExport;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
