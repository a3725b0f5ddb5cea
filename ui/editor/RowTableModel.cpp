/*
 * Keeps each row as a list of QVariants, one slot per field, and shows the rows through columns
 * that each point at a field. The constructor resolves the columns' field names to positions once;
 * the cell methods use that parallel list, while value() and setValue() look fields up by name.
 * Values are written through normalized(), except check marks, which setData() stores as 1 or 0.
 * Slots of calculated fields stay empty, and reads call the field's function instead. Misfit marks
 * are keyed by row and field position, which stays valid because rows are only appended or all
 * cleared together.
 */
#include "ui/editor/RowTableModel.h"

#include "base/LowBits.h"

#include <QColor>

RowTableModel::RowTableModel(QList<TableField> fields, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , FFields(std::move(fields))
    , FColumns(std::move(columns))
{
    // FColumnFields grows in step with FColumns, so entry c is the field position of column c. The
    // cell methods index with it unchecked, hence every column must name a field of the list.
    for (const GridColumn& column : FColumns) {
        const int field = fieldIndex(column.field);
        Q_ASSERT_X(field >= 0, "RowTableModel", "a column names an unknown field");
        FColumnFields.append(field);
    }
}

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(FRows.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

int RowTableModel::fieldIndex(const QString& name) const
{
    for (int i = 0; i < FFields.size(); ++i) {
        if (FFields.at(i).name == name)
            return i;
    }
    return -1;
}

int RowTableModel::columnOfField(const QString& field) const
{
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns.at(i).field == field)
            return i;
    }
    return -1;
}

// Nothing calculated is cached: the function runs on each read with the row position, and a
// calculated field without a function reads as a null QVariant.
QVariant RowTableModel::cellValue(int row, int column) const
{
    const int field = FColumnFields.at(column);
    const TableField& definition = FFields.at(field);
    if (definition.type == TableField::Type::Calculated)
        return definition.calculate ? definition.calculate(row) : QVariant();
    return FRows.at(row).at(field);
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const GridColumn& column = FColumns.at(index.column());
    const QVariant value = cellValue(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column.kind == GridColumn::Kind::Check)
            return {};
        // The offered list comes first. A -1 it lacks shows noneText if there is one; another
        // value it lacks, say 5, takes its text from unoffered when found there; the rest is left
        // to the list's displayText(). A choice column without a list falls through to the plain
        // text below.
        if (column.kind == GridColumn::Kind::Choice && column.choices) {
            if (!column.noneText.isEmpty() && !value.isNull() && value.toInt() == -1
                && column.choices->indexOfValue(value) < 0)
                return column.noneText;
            if (column.choices->indexOfValue(value) < 0 && column.unoffered.indexOfValue(value) >= 0)
                return column.unoffered.displayText(value);
            return column.choices->displayText(value);
        }
        return value.isNull() ? QString() : value.toString();
    case Qt::EditRole:
        return value;
    // The ellipsis button is painted, not a widget: the cell itself says it is there.
    case Qt::AccessibleTextRole:
        if (column.ellipsis)
            return QStringLiteral("%1, кнопка «...»").arg(value.toString());
        return {};
    case Qt::AccessibleDescriptionRole:
        if (column.ellipsis)
            return QStringLiteral("Enter, пробел или щелчок по «...» открывают градуировочную таблицу");
        return {};
    case Qt::CheckStateRole:
        // Any value but 0 counts as on.
        if (column.kind == GridColumn::Kind::Check)
            return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ToolTipRole: {
        // Looked up by field, not by column, so a marked field is coloured in each column that
        // shows it.
        const auto misfit = FMisfits.constFind({index.row(), FColumnFields.at(index.column())});
        if (misfit == FMisfits.constEnd())
            return {};
        return role == Qt::ToolTipRole ? QVariant(*misfit) : QVariant(QColor(255, 214, 153));
    }
    default:
        return {};
    }
}

// A row out of range or an unknown field is ignored, and a second mark on the same cell replaces
// the first text. A field that no column shows is marked without a signal.
void RowTableModel::markMisfit(int row, const QString& field, const QString& text)
{
    const int at = fieldIndex(field);
    if (row < 0 || row >= FRows.size() || at < 0)
        return;
    FMisfits.insert({row, at}, text);
    for (int c = 0; c < FColumns.size(); ++c)
        if (FColumnFields.at(c) == at)
            emit dataChanged(index(row, c), index(row, c), {Qt::BackgroundRole, Qt::ToolTipRole});
}

bool RowTableModel::isMarked(int row, const QString& field) const
{
    // An unknown name gives position -1, which markMisfit() never stores, so the answer is false.
    return FMisfits.contains({row, fieldIndex(field)});
}

// Brings a value to the form kept in FRows, so that setData() compares like with like. Text is cut
// to maxLength if that is above 0: with 5, "abcdefg" is kept as "abcde". For integers, blank or
// unreadable input such as "12x" becomes a null QVariant, not 0, which keeps "no value" apart from
// zero. 4294967297 is stored as 1, and 2147483648 as -2147483648.
QVariant RowTableModel::normalized(int field, const QVariant& value) const
{
    const TableField& definition = FFields.at(field);
    if (definition.type == TableField::Type::Text) {
        const QString text = value.toString();
        return definition.maxLength > 0 ? text.left(definition.maxLength) : text;
    }
    if (value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return QVariant();
    // The table's fields are 32 bits wide; a longer number keeps its low-order bits.
    return QVariant(int(lowBits<qint32>(number)));
}

bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= FRows.size())
        return false;
    const GridColumn& column = FColumns.at(index.column());
    const int field = FColumnFields.at(index.column());
    // Refused whatever the column's kind, as reads of a calculated field don't look at its slot.
    if (FFields.at(field).type == TableField::Type::Calculated)
        return false;
    QVariant stored;
    if (role == Qt::CheckStateRole && column.kind == GridColumn::Kind::Check)
        stored = QVariant(value.toInt() == Qt::Checked ? 1 : 0);
    else if (role == Qt::EditRole && column.kind != GridColumn::Kind::ReadOnly)
        stored = normalized(field, value);
    else
        return false;
    // An editor closed without a change is no edit: no one is told of one.
    if (FRows[index.row()][field] == stored)
        return true;
    FRows[index.row()][field] = stored;
    // The mark described the old value. It goes before the signal, because views read colour and
    // tooltip again when they get it.
    FMisfits.remove({index.row(), field});
    emit dataChanged(index, index,
                     {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole, Qt::BackgroundRole, Qt::ToolTipRole});
    return true;
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check cells are toggled in place, so they are checkable but open no editor.
    switch (FColumns.at(index.column()).kind) {
    case GridColumn::Kind::ReadOnly:
        break;
    case GridColumn::Kind::Check:
        result |= Qt::ItemIsUserCheckable;
        break;
    default:
        result |= Qt::ItemIsEditable;
    }
    return result;
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = FColumns.at(section);
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == UpperTitleRole)
        return column.upperTitle;
    // A hint takes the tooltip but not the accessible text, which is built from the titles: "Tank"
    // above "Volume" is spoken as "Tank Volume".
    if (role == Qt::ToolTipRole && !column.hint.isEmpty())
        return column.hint;
    // The two titles as one, as a screen reader says a column.
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
        if (!column.spokenTitle.isEmpty())
            return column.spokenTitle;
        return column.upperTitle.isEmpty() ? column.title : column.upperTitle + QLatin1Char(' ') + column.title;
    }
    return {};
}

void RowTableModel::setChoices(int column, const ChoiceList& choices, const ChoiceList& unoffered)
{
    GridColumn& definition = FColumns[column];
    // The assignment goes through the pointer, so whoever shares the list sees the new entries as
    // well; unoffered belongs to this column alone.
    if (!definition.choices)
        definition.choices = std::make_shared<ChoiceList>();
    *definition.choices = choices;
    definition.unoffered = unoffered;
    // Without rows the last row would be -1 and its index invalid.
    if (!FRows.isEmpty())
        emit dataChanged(index(0, column), index(int(FRows.size()) - 1, column), {Qt::DisplayRole});
}

QVariant RowTableModel::value(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    Q_ASSERT_X(i >= 0, "RowTableModel::value", "unknown field");
    const TableField& definition = FFields.at(i);
    if (definition.type == TableField::Type::Calculated)
        return definition.calculate ? definition.calculate(row) : QVariant();
    return FRows.at(row).at(i);
}

qint32 RowTableModel::intValue(int row, const QString& field) const
{
    return value(row, field).toInt();
}

// Unlike setData(), this ignores the column's kind and signals even when the value is unchanged.
// The signal names no roles, which means all of them, and goes out for each column showing the
// field. The row must exist.
void RowTableModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int i = fieldIndex(field);
    Q_ASSERT_X(i >= 0, "RowTableModel::setValue", "unknown field");
    if (FFields.at(i).type == TableField::Type::Calculated)
        return;
    FRows[row][i] = normalized(i, value);
    for (int column = 0; column < FColumns.size(); ++column) {
        if (FColumnFields.at(column) == i)
            emit dataChanged(index(row, column), index(row, column));
    }
}

void RowTableModel::appendRow(const QVariantMap& values)
{
    // The row starts with an empty slot for every field, calculated ones included, so field
    // positions are valid in it. Names in values that match no field are ignored.
    QList<QVariant> row(FFields.size());
    for (int i = 0; i < FFields.size(); ++i) {
        const auto found = values.constFind(FFields.at(i).name);
        if (found != values.constEnd() && FFields.at(i).type != TableField::Type::Calculated)
            row[i] = normalized(i, found.value());
    }
    const int at = int(FRows.size());
    beginInsertRows({}, at, at);
    FRows.append(row);
    endInsertRows();
}

void RowTableModel::clear()
{
    beginResetModel();
    FRows.clear();
    // Marks left behind would colour new rows appended at the same positions.
    FMisfits.clear();
    endResetModel();
}
