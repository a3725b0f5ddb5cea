#pragma once
// A grid over a RowTableModel: the column titles on two levels, the widths and editors of its
// columns, Tab from cell to cell and out of the grid after its last cell (Shift+Tab back out
// before its first); rows cannot be added or deleted.

#include <QTableView>

class GridDelegate;
class RowTableModel;
class TwoLevelHeaderView;

class GridView : public QTableView {
    Q_OBJECT
public:
    enum class EditorMode {
        // The cell editor opens as soon as a cell becomes current.
        KeepOpen,
        // The cell editor opens on a double click or a key.
        OnDemand,
    };

    GridView(RowTableModel* model, EditorMode mode, QWidget* parent = nullptr);

    RowTableModel* tableModel() const { return FModel; }
    GridDelegate* delegate() const { return FDelegate; }
    TwoLevelHeaderView* twoLevelHeader() const { return FHeader; }

    // Hands a value being typed into the open cell editor to the table.
    void commitPendingEdit();
    // Row 0, first column, when there are rows.
    void goToFirstRow();
    // Widens the choice columns whose lists were rebuilt so that what they offer and what
    // their cells show is not cut; never narrower than the column's own width.
    void fitChoiceColumns();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Tab (next true) or Shift+Tab from the current cell would wrap round inside the grid.
    bool tabLeavesGrid(bool next) const;
    // The width of a cell that shows the widest of these texts whole.
    int cellWidthFor(const QStringList& texts) const;
    // Numbers as wide as their column's range allows must not be cut either, nor the text
    // beside an ellipsis button.
    int widestNumber(int column) const;
    // A fixed list's longest text must not be cut: the given widths were drawn for a
    // narrower font than most desktops have.
    int widestChoice(int column) const;

    RowTableModel* FModel;
    GridDelegate* FDelegate;
    TwoLevelHeaderView* FHeader;
};
