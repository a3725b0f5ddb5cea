#include "GridView.h"

#include "GridDelegate.h"
#include "RowTableModel.h"
#include "TwoLevelHeaderView.h"

GridView::GridView(RowTableModel* model, EditorMode mode, QWidget* parent)
    : QTableView(parent), FModel(model), FDelegate(new GridDelegate(this)), FHeader(new TwoLevelHeaderView(this))
{
    setHorizontalHeader(FHeader);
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
        if (const int width = model->column(column).width; width > 0)
            setColumnWidth(column, qMax(width, widestChoice(column)));
    }
    // The ellipsis button follows the current row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(),
            qOverload<>(&QWidget::update));
    if (mode == EditorMode::KeepOpen)
        setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                        | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
    else
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
}

int GridView::widestChoice(int column) const
{
    const auto& choices = FModel->column(column).choices;
    int widest = 0;
    for (int i = 0; choices && i < choices->size(); ++i)
        widest = qMax(widest, fontMetrics().horizontalAdvance(choices->at(i).text));
    // The cell's margins on either side of the text.
    return widest > 0 ? widest + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2 : 0;
}

void GridView::commitPendingEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        commitData(editor);
}

void GridView::goToFirstRow()
{
    if (FModel->rowCount() > 0)
        setCurrentIndex(FModel->index(0, 0));
}
