#pragma once
// The modal editor of one tank's calibration table: the volumes as text, one line per
// level row, with the levels in the gutter and the curve beside; "Сохранить" checks that
// the volumes rise and copies the changed ones into the table.

#include "TankTables.h"

#include <QDialog>

class CalibrationCurveView;
class CalibrationEditor;
class QPainter;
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

protected:
    // Shows an input error; a modal message box here, a seam for tests.
    virtual void showInputError(const QString& message);

private:
    void btnOkClick();
    void EditorChange();
    void EditorPaintGutter(QPainter* painter);

    void updateCurve();

    TTankTable& FTable;
    int FRowCount;
    CalibrationEditor* Editor;
    CalibrationCurveView* FCurveView;
    QPushButton* btnOk;
    QPushButton* Button2;
};
