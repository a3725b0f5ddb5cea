#pragma once
// Reaching the editor's controls and cell editors the way a user does.

#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"
#include "ui/editor/SettingsControls.h"

#include <QLineEdit>
#include <QTest>

template <typename T = QWidget>
T* control(const ConfigEditor& editor, const char* name)
{
    T* found = editor.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Makes the cell current and returns its open editor (the view must be on show).
inline QWidget* openCellEditor(GridView* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->tableModel()->columnOfField(field));
    grid->setCurrentIndex(index);
    if (!grid->indexWidget(index))
        grid->edit(index);
    return grid->indexWidget(index);
}

// Replaces the text in a cell's line editor as typed; the edit stays open.
inline void typeIntoCell(GridView* grid, int row, const QString& field, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(openCellEditor(grid, row, field));
    QVERIFY(edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// Chooses the entry whose text this is in a cell's combo box, then leaves the cell with Tab.
inline void chooseInCell(GridView* grid, int row, const QString& field, const QString& text)
{
    auto* box = qobject_cast<QComboBox*>(openCellEditor(grid, row, field));
    QVERIFY(box);
    const int found = box->findText(text);
    QVERIFY2(found >= 0, qPrintable(text));
    box->setCurrentIndex(found);
    QTest::keyClick(box, Qt::Key_Tab);
}
