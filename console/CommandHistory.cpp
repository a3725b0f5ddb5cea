#include "console/CommandHistory.h"

void CommandHistory::add(const QString& line)
{
    const QStringList lines = FModel.stringList();
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).compare(line, Qt::CaseInsensitive) == 0) {
            FModel.removeRows(row, 1);
            break;
        }
    }
    // Row by row rather than setStringList, which would reset the combo box showing the model.
    FModel.insertRows(0, 1);
    FModel.setData(FModel.index(0), line);
}
