#pragma once
// Cell editors and painting for the grids over a RowTableModel, chosen by the column's kind:
// a combo box for choices, a line edit for numbers (empty allowed, within the column's range)
// and texts, a centred check box, and an ellipsis button in columns that have one. A line
// editor keeps its whole text selected until the user types, clicks or not, so that typing
// replaces the value as in a spreadsheet.

#include <QStyledItemDelegate>

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the ellipsis button sits in a cell.
    static QRect ellipsisRect(const QRect& cell);

signals:
    void ellipsisClicked(const QModelIndex& index);
    // An open editor's text or choice now differs from its cell's value; not yet stored.
    void editorChanged(const QModelIndex& index);

protected:
    // A choice cell's editor leaves arrows and the wheel to the grid: moving through the grid
    // must never change a value on the way.
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
