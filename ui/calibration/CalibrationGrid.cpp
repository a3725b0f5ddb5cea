/*
 * Pairs a table model with a view that gives it spreadsheet keys. Only the volume texts are
 * stored; a level is worked out from its row number. Single edits and deletions pass through
 * setData and blocks through replaceVolumes, and both announce a change with volumesEdited, while
 * loading with setVolumes does not. The view leaves pasting to others by emitting pasteRequested
 * with the text and the starting row. The error row is set from outside and affects only how a row
 * looks.
 */
#include "ui/calibration/CalibrationGrid.h"

#include "config/CalibrationText.h"
#include "config/ConfigFields.h"
#include "record/TankTables.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

const QColor ErrorBackground(128, 0, 0);

} // namespace

CalibrationRows::CalibrationRows(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void CalibrationRows::setVolumes(const QStringList& volumes)
{
    // A full reset, since the number of rows may change; the error mark goes too, as it belonged
    // to the old rows.
    beginResetModel();
    FVolumes = volumes;
    FErrorRow = -1;
    endResetModel();
}

void CalibrationRows::setVolume(int row, const QString& text)
{
    // A row out of range yields an invalid index, which setData refuses, so no check is needed
    // here.
    setData(index(row, VolumeColumn), text, Qt::EditRole);
}

void CalibrationRows::replaceVolumes(int first, const QStringList& texts)
{
    // Texts past the last row are dropped: 5 texts from row 98 of a table of 100 give last = 99,
    // and two are stored. An empty list gives last = first - 1 and is turned away below.
    const int last = qMin(first + int(texts.size()), int(FVolumes.size())) - 1;
    if (first < 0 || last < first)
        return;
    for (int row = first; row <= last; ++row)
        FVolumes[row] = texts.at(row - first).trimmed();
    // One pair of signals covers the whole block, so listeners do not run once per row.
    emit dataChanged(index(first, VolumeColumn), index(last, VolumeColumn));
    emit volumesEdited();
}

void CalibrationRows::setErrorRow(int row, const QString& message)
{
    const int old = FErrorRow;
    FErrorRow = row;
    FErrorMessage = message;
    // The old row has to lose its colours and the new one to gain them; -1 stands for no row.
    for (int r : {old, row})
        if (r >= 0)
            emit dataChanged(index(r, LevelColumn), index(r, VolumeColumn));
}

int CalibrationRows::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent must report no rows, as Qt expects of a table
    // model.
    return parent.isValid() ? 0 : int(FVolumes.size());
}

int CalibrationRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CalibrationRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const bool error = row == FErrorRow;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // Levels without thousands separators: "1,340" would read as a decimal, and the
        // messages name levels as "#1340".
        return index.column() == LevelColumn ? QString::number(row * TankTable::LevelStep) : FVolumes.at(row);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Tested before the column, so that the error colour covers the level cell as well.
        if (error)
            return ErrorBackground;
        return index.column() == LevelColumn ? QApplication::palette().color(QPalette::Button) : QVariant();
    case Qt::ForegroundRole:
        return error ? QVariant(QColor(Qt::white)) : QVariant();
    case Qt::ToolTipRole:
        return error ? FErrorMessage : QVariant();
    default:
        return {};
    }
}

bool CalibrationRows::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != VolumeColumn || role != Qt::EditRole)
        return false;
    const QString text = value.toString().trimmed();
    // Unchanged text succeeds without a signal, so opening a cell and leaving it as it was does
    // not count as an edit.
    if (text == FVolumes.at(index.row()))
        return true;
    FVolumes[index.row()] = text;
    emit dataChanged(index, index);
    emit volumesEdited();
    return true;
}

Qt::ItemFlags CalibrationRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == VolumeColumn ? flags | Qt::ItemIsEditable : flags;
}

QVariant CalibrationRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == LevelColumn ? ConfigTitles::withUnit(QStringLiteral("Уровень"), ConfigTitles::Millimetres)
                                  : ConfigTitles::withUnit(QStringLiteral("Объём"), QStringLiteral("л"));
}

CalibrationGrid::CalibrationGrid(QWidget* parent)
    : QTableView(parent)
    , FRows(new CalibrationRows(this))
{
    setModel(FRows);
    setAccessibleName(QStringLiteral("Градуировочная таблица"));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Typing replaces the cell, F2 or a double click edits it, as in a spreadsheet.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::DoubleClicked);
    // Tab leaves the grid for the next widget instead of stepping through the cells.
    setTabKeyNavigation(false);
}

void CalibrationGrid::goToRow(int row)
{
    const QModelIndex cell = FRows->index(row, CalibrationRows::VolumeColumn);
    if (!cell.isValid())
        return;
    setCurrentIndex(cell);
    scrollTo(cell);
}

void CalibrationGrid::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (event == QKeySequence::Paste) {
        // Without a current cell the paste starts at the top row.
        emit pasteRequested(QApplication::clipboard()->text(), currentIndex().isValid() ? currentIndex().row() : 0);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        clearVolumes();
        return;
    // Handles Enter on a cell that is not being edited; during an edit the delegate takes the key,
    // and closeEditor makes the move.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveDown();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void CalibrationGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter ends the edit and goes to the level below, as a spreadsheet does; a close that
    // moving itself causes, or one after the editor is gone, moves nothing.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && state() == EditingState && !FMoving;
    // The state is read before this call because closing the editor ends EditingState. The
    // delegate has already committed the typed text when Enter brings control here.
    QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter)
        moveDown();
}

void CalibrationGrid::moveDown()
{
    const QModelIndex current = currentIndex();
    // Stops at the last row: of 100 rows, 41 leads to 42 and 99 stays at 99. With no current cell
    // it starts at the top of the volume column.
    const int row = current.isValid() ? qMin(current.row() + 1, FRows->rowCount() - 1) : 0;
    const QModelIndex next = FRows->index(row, current.isValid() ? current.column() : CalibrationRows::VolumeColumn);
    // Changing the row makes Qt close an editor that is still open with the same hint as Enter
    // gives; the flag keeps closeEditor from moving down a second time.
    FMoving = true;
    setCurrentIndex(next);
    FMoving = false;
    scrollTo(next);
}

void CalibrationGrid::copySelection()
{
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return;
    // Qt promises no order for the selected cells, so the corners are searched for. The contiguous
    // selection mode makes the rectangle between them the selection itself.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = qMin(top, cell.row());
        bottom = qMax(bottom, cell.row());
        left = qMin(left, cell.column());
        right = qMax(right, cell.column());
    }
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList line;
        for (int column = left; column <= right; ++column) {
            // Levels go out without thousands separators, so that a spreadsheet reads them.
            line << (column == CalibrationRows::LevelColumn ? QString::number(row * TankTable::LevelStep)
                                                            : FRows->volumes().at(row));
        }
        lines << line.join(QLatin1Char('\t'));
    }
    // Tabs between cells and a line end after each row, the last included, is the plain-text form
    // that spreadsheets exchange.
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CalibrationGrid::clearVolumes()
{
    // The index list is a copy, so the model's signals cannot disturb the loop. Level cells in the
    // selection are passed over, and each volume that was not already empty raises volumesEdited
    // by itself.
    for (const QModelIndex& cell : selectionModel()->selectedIndexes())
        if (cell.column() == CalibrationRows::VolumeColumn)
            FRows->setVolume(cell.row(), QString());
}
