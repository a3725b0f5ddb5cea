#pragma once
// What a pasted or imported table will store, before it is stored: the levels it fills, the
// volumes beside the ones there now, the rounding, and the factor for the units.

#include "config/TableImport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class ImportPreview : public QDialog {
    Q_OBJECT
public:
    // current: the volumes as the editor holds them; rows at and above rowCount are above
    // the tank's Hmax and are not stored.
    ImportPreview(const TableImport::Source& source, int startRow, const QStringList& current,
                  QWidget* parent = nullptr);

    // Nothing when the source gives no table with the factor chosen.
    const std::optional<TableImport::Result>& result() const { return FResult; }
    // The factor as typed: "1000" or "0,001".
    void setFactor(const QString& text);
    // The factor the numbers suggest: "1000" when every volume is below 100 and some have
    // decimals, as a certificate in m³ has; else "1".
    static QString guessedFactor(const TableImport::Source& source);

private:
    void update();

    const TableImport::Source FSource;
    const int FStartRow;
    const QStringList FCurrent;
    std::optional<TableImport::Result> FResult;
    QComboBox* cbFactor;
    QLabel* lblSummary;
    QLabel* lblFactorGuess;
    QTableWidget* grPreview;
    QPushButton* btnInsert;
};
