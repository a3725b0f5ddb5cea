/*
 * Turns a column's definition into the behaviour of its cells: which editor opens, how values
 * travel between editor and model, what is painted and what a click or key does. An edit runs from
 * createEditor through setEditorData, which loads the cell, to setModelData, which writes it back
 * under EditRole; in between, editorChanged announces a value not yet stored. Check boxes and
 * ellipsis buttons are not widgets: paint draws them and editorEvent reacts to them. For cells of
 * another model, createEditor, paint and editorEvent defer to QStyledItemDelegate.
 */
#include "ui/editor/GridDelegate.h"

#include "ui/editor/FieldInput.h"
#include "ui/editor/RowTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

using Kind = GridColumn::Kind;

// Null for an invalid index or one of another model, so callers test the result. The pointer leads
// into the model's own definition and is fetched again when needed rather than kept.
const GridColumn* columnOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const RowTableModel*>(index.model());
    return model ? &model->column(index.column()) : nullptr;
}

// Without a view behind the option no row counts as current, and then no ellipsis button is drawn
// or clickable.
bool isCurrentRow(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view && view->currentIndex().row() == index.row();
}

// Keys that move through the grid; a choice box would change its value on them instead.
bool isMovementKey(const QKeyEvent* key)
{
    // Alt with an arrow stays with the choice box, which opens its list on Alt+Down.
    if (key->modifiers() & Qt::AltModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

GridDelegate::GridDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // createEditor is const, while the lambdas below emit a non-const signal.
    auto* self = const_cast<GridDelegate*>(this);
    // Follows the cell if rows shift while the editor is open, and turns invalid if the cell goes
    // away; columnOf then returns null.
    const QPersistentModelIndex cell(index);
    switch (column->kind) {
    case Kind::Choice: {
        auto* box = new QComboBox(parent);
        if (column->choices)
            box->addItems(column->choices->texts());
        // activated comes from the user's choice and not from setCurrentIndex, so loading the box
        // in setEditorData is no edit. Keys are compared, so picking the value the cell already
        // has is not reported.
        connect(box, &QComboBox::activated, self, [self, cell](int chosen) {
            const GridColumn* now = columnOf(cell);
            if (now && now->choices && chosen >= 0 && chosen < now->choices->size()
                && now->choices->at(chosen).key != cell.data(Qt::EditRole).toString())
                emit self->editorChanged(cell);
        });
        return box;
    }
    case Kind::Number:
    case Kind::Text: {
        auto* edit = new QLineEdit(parent);
        if (column->kind == Kind::Number) {
            limitToWholeNumbers(edit, column->minimum, column->maximum);
            edit->setAlignment(column->alignment | Qt::AlignVCenter);
        } else {
            // columnOf has already shown that this is a RowTableModel, so the cast cannot give
            // null.
            const auto* model = qobject_cast<const RowTableModel*>(index.model());
            limitToWindows1251(edit, model->textLength(index.column()));
        }
        edit->setFrame(false);
        // textEdited stays silent on setText, so filling the editor reports nothing; neither does
        // typing back to the stored value.
        connect(edit, &QLineEdit::textEdited, self, [self, cell](const QString& text) {
            if (text != cell.data(Qt::EditRole).toString())
                emit self->editorChanged(cell);
        });
        return edit;
    }
    // Read-only and check cells get no editor widget; on null the view opens none.
    default:
        return nullptr;
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A value that is no key leaves the box empty, and the cell keeps it.
        box->setCurrentIndex(column && column->choices ? column->choices->indexOfValue(value) : -1);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A cell without a value opens as empty text, not as 0. setText also clears the modified
        // flag, by which eventFilter tells whether the user has typed yet.
        edit->setText(value.isNull() ? QString() : value.toString());
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int chosen = box->currentIndex();
        // With no entry selected nothing is written, so closing a box over a value missing from
        // its list does not overwrite that value.
        if (chosen >= 0 && column && column->choices && chosen < column->choices->size())
            model->setData(index, column->choices->at(chosen).key, Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Passing through an untouched editor must not count as a change, so equal text is not
        // written. Clearing a filled cell does differ and is written as empty text.
        if (edit->text() != index.data(Qt::EditRole).toString())
            model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QRect GridDelegate::ellipsisRect(const QRect& cell)
{
    // In a cell 24 high with top 0 and right edge 99 the button is 18 square, from x 82 to 99 and
    // 3 below the top. QRect::right() is the last column inside the cell, hence the + 1. In a cell
    // lower than 18 the button shrinks to the cell's height.
    const int side = qMin(cell.height(), 18);
    return QRect(cell.right() - side + 1, cell.top() + (cell.height() - side) / 2, side, side);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    if (!column || (column->kind != Kind::Check && !column->ellipsis)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    if (column->kind == Kind::Check) {
        // The check box alone, in the middle of the cell.
        const Qt::CheckState state = item.checkState;
        // Without the indicator and the text the style draws just the background, selection and
        // focus; otherwise a second box would appear at its usual place beside the centred one.
        item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QStyleOptionViewItem check = item;
        check.rect = QRect(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, &item, item.widget),
                           style->pixelMetric(QStyle::PM_IndicatorHeight, &item, item.widget));
        check.rect.moveCenter(option.rect.center());
        // The focus frame was already drawn for the whole cell.
        check.state &= ~QStyle::State_HasFocus;
        check.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, item.widget);
        return;
    }
    // The button is shown on the current row only, so the other rows show their text whole.
    if (!isCurrentRow(option, index)) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        return;
    }
    const QRect button = ellipsisRect(option.rect);
    // The text area ends one pixel before the button, so long text is cut there instead of running
    // under it.
    item.rect.setRight(button.left() - 1);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    QStyleOptionButton push;
    push.rect = button;
    push.text = QStringLiteral("...");
    push.state = QStyle::State_Enabled | QStyle::State_Raised;
    push.fontMetrics = option.fontMetrics;
    style->drawControl(QStyle::CE_PushButton, &push, painter, item.widget);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Until the user types, a click on the open editor leaves its whole text selected rather
    // than putting the caret in the middle of the old value.
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && !edit->isModified()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseMove)) {
        // The event is swallowed below, so the line edit would not take the focus by itself.
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        return true;
    }
    // A text or number cell moves the caret along its text, and on past its ends to the next cell.
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key leaves the cell only from a caret at the end of the text with nothing selected.
        // Right after opening the whole text is selected, so the first Left or Right just drops
        // the selection.
        const bool pastStart = key->key() == Qt::Key_Left && edit->cursorPosition() == 0;
        const bool pastEnd = key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size();
        QWidget* viewport = edit->parentWidget();
        if ((pastStart || pastEnd) && !edit->hasSelectedText() && key->modifiers() == Qt::NoModifier && viewport
            && viewport->parentWidget()) {
            // The editor sits in the viewport and the viewport in the grid, which takes the key as
            // a move between cells. That move may close the editor, so the editor is not used
            // afterwards.
            QCoreApplication::sendEvent(viewport->parentWidget(), event);
            return true;
        }
    }
    auto* box = qobject_cast<QComboBox*>(object);
    QWidget* viewport = box ? box->parentWidget() : nullptr;
    QWidget* grid = viewport ? viewport->parentWidget() : nullptr;
    // While the list is open it has the keys and the wheel itself.
    if (grid) {
        // A scroll area takes the wheel through its viewport, but keys directly, hence the
        // different receivers.
        if (event->type() == QEvent::Wheel)
            return QCoreApplication::sendEvent(viewport, event);
        if (event->type() == QEvent::KeyPress && isMovementKey(static_cast<QKeyEvent*>(event))) {
            QCoreApplication::sendEvent(grid, event);
            return true;
        }
    }
    // The base class turns Tab, Enter, Escape and loss of focus into committing or closing the
    // editor, so events not handled above must reach it.
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const GridColumn* column = columnOf(index);
    if (!column || (column->kind != Kind::Check && !column->ellipsis))
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    bool activated = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A check cell reacts over its whole area, an ellipsis cell only on the button and only in
        // the current row, where paint shows it.
        activated =
            mouse->button() == Qt::LeftButton
            && (column->kind == Kind::Check
                || (isCurrentRow(option, index) && ellipsisRect(option.rect).contains(mouse->position().toPoint())));
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Swallowed so that a double click toggles twice, as two clicks do.
        return column->kind == Kind::Check;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        activated = key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!activated)
        return false;
    if (column->kind == Kind::Check) {
        // Anything but Checked is switched on. The result of setData is passed on, so the event
        // counts as handled only if the model took the value.
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    emit ellipsisClicked(index);
    return true;
}
