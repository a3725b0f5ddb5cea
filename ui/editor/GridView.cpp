/*
 * Shows a RowTableModel with titles on two levels and leaves editing and painting of its cells to
 * a GridDelegate. The constructor joins header, model and delegate, then derives column widths
 * from the definitions and edit triggers from the mode. Tab is handled in two places that agree
 * through tabLeavesGrid: moveCursor for a move between cells, closeEditor when an open editor
 * ends. Widths are measured from the current font, so they must be fitted again when a choice list
 * is rebuilt.
 */
#include "ui/editor/GridView.h"

#include "ui/editor/EditorTables.h"
#include "ui/editor/GridDelegate.h"
#include "ui/editor/RowTableModel.h"
#include "ui/editor/TwoLevelHeaderView.h"

#include <QHeaderView>

#include <algorithm>

GridView::GridView(RowTableModel* model, EditorMode mode, QWidget* parent)
    : QTableView(parent)
    , FModel(model)
    , FDelegate(new GridDelegate(this))
    , FHeader(new TwoLevelHeaderView(this))
{
    setHorizontalHeader(FHeader);
    // Must come before the connect below, because setModel creates the selection model whose
    // signal is used there.
    setModel(model);
    setItemDelegate(FDelegate);
    setFrameShape(QFrame::StyledPanel);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setStretchLastSection(false);
    for (int column = 0; column < model->columnCount(); ++column) {
        // A width of 0 leaves Qt's default. Otherwise the given width is a minimum: the hmin
        // column asks for 58 and grows if -32768 needs more in this font.
        if (const int width = model->column(column).width; width > 0)
            setColumnWidth(column, std::max({width, widestChoice(column), widestNumber(column)}));
    }
    // The ellipsis button follows the current row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
    // CurrentChanged opens the editor on arrival at a cell. After Escape the cell is still
    // current, so a click on it changes no current index; SelectedClicked opens the editor again.
    if (mode == EditorMode::KeepOpen)
        setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                        | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
    else
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
}

int GridView::cellWidthFor(const QStringList& texts) const
{
    // Stays 0 for no texts or empty ones, and the column's own width then wins in the callers'
    // std::max. With a focus margin of 2, a text 40 wide gives 40 + 2 * 3 + 2 = 48.
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, fontMetrics().horizontalAdvance(text));
    // The cell's margins on either side of the text.
    return widest > 0 ? widest + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2 : 0;
}

int GridView::widestChoice(int column) const
{
    const auto& choices = FModel->column(column).choices;
    return choices ? cellWidthFor(choices->texts()) : 0;
}

int GridView::widestNumber(int column) const
{
    const GridColumn& definition = FModel->column(column);
    // Both ends are measured because the minimum may be the longer text, as -32768 is against
    // 32767.
    if (definition.kind == GridColumn::Kind::Number)
        return cellWidthFor({QString::number(definition.minimum), QString::number(definition.maximum)});
    // The ellipsis button takes the right of the current row's cell; the text stays whole beside it.
    if (definition.ellipsis)
        return cellWidthFor({EditorTables::CalibrationText})
               + GridDelegate::ellipsisRect(QRect(0, 0, 0, verticalHeader()->defaultSectionSize())).width();
    return 0;
}

// Also true without a current cell, so that Tab does not get stuck in an empty grid. With 3 rows
// and 10 columns, Tab leaves from row 2, column 9, and Shift+Tab from row 0, column 0.
bool GridView::tabLeavesGrid(bool next) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return true;
    if (next)
        return current.row() == FModel->rowCount() - 1 && current.column() == FModel->columnCount() - 1;
    return current.row() == 0 && current.column() == 0;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // No cell to go to: the key is left unhandled and the focus moves on out of the grid.
    if ((action == MoveNext && tabLeavesGrid(true)) || (action == MovePrevious && tabLeavesGrid(false)))
        return {};
    return QTableView::moveCursor(action, modifiers);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    // Decided before the base call, which may move the current cell.
    const bool leaving = (next || hint == QAbstractItemDelegate::EditPreviousItem) && tabLeavesGrid(next);
    // NoHint closes the editor without opening another. The focus is then passed on by
    // QAbstractScrollArea's version, because the item view's own would take Tab as a move between
    // cells.
    QTableView::closeEditor(editor, leaving ? QAbstractItemDelegate::NoHint : hint);
    if (leaving)
        QAbstractScrollArea::focusNextPrevChild(next);
}

void GridView::commitPendingEdit()
{
    // commitData runs the delegate's setModelData and leaves the editor open, so the user can go
    // on typing. Without an open editor there is nothing to hand over.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        commitData(editor);
}

void GridView::fitChoiceColumns()
{
    for (int column = 0; column < FModel->columnCount(); ++column) {
        const GridColumn& definition = FModel->column(column);
        if (definition.kind != GridColumn::Kind::Choice || definition.width <= 0)
            continue;
        // The cells are measured besides the list, since what a cell shows need not be an entry of
        // it. With a defined width of 75, a list needing 110 and cells needing 90, the column
        // becomes 110.
        QStringList shown;
        for (int row = 0; row < FModel->rowCount(); ++row)
            shown << FModel->index(row, column).data().toString();
        setColumnWidth(column, std::max({definition.width, widestChoice(column), cellWidthFor(shown)}));
    }
}

void GridView::goToFirstRow()
{
    // An empty table has no cell to go to, so nothing happens.
    if (FModel->rowCount() > 0)
        setCurrentIndex(FModel->index(0, 0));
}
