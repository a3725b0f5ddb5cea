#include "config/CalibrationText.h"

#include "config/ConfigFields.h"
#include "record/TankTables.h"

namespace Calibration {

int rowCount(qint32 hMax)
{
    // Integer division truncates toward zero, so -9..-1 still give one row.
    const int rows = hMax / TankTable::LevelStep + 1;
    return qMin(rows, TankTable::Points);
}

QString groupedNumber(qint64 value, const QString& groupSeparator)
{
    // Grouped by hand: QLocale::toString leaves the separator out in the C locale.
    const QString digits = QString::number(value).remove(QLatin1Char('-'));
    QString grouped = value < 0 ? QStringLiteral("-") : QString();
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += digits.at(i);
    }
    return grouped;
}

QString caption(qint32 number)
{
    return ConfigTitles::tankName(number - 1) + QStringLiteral(": Градуировочная таблица");
}

} // namespace Calibration
