#pragma once
// A grid over a RowTableModel: the column titles on two levels, the widths and editors of its
// columns, Tab from cell to cell; rows cannot be added or deleted.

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

private:
    // A fixed list's longest text must not be cut: the given widths were drawn for a
    // narrower font than most desktops have.
    int widestChoice(int column) const;

    RowTableModel* FModel;
    GridDelegate* FDelegate;
    TwoLevelHeaderView* FHeader;
};
