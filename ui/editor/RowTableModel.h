#pragma once
// An in-memory table of rows with named fields, shown through a list of grid columns.
// Integer fields hold a 32-bit value or nothing; calculated fields are computed from the row.

#include "config/ChoiceList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct TableField {
    enum class Type { Integer, Text, Calculated };

    QString name;
    Type type = Type::Integer;
    // Text fields: the most characters kept.
    int maxLength = 0;
    // Calculated fields: the value for a row position.
    std::function<QVariant(int row)> calculate;
};

struct GridColumn {
    enum class Kind { ReadOnly, Check, Number, Text, Choice };

    QString field;
    // An upper title spans the adjacent columns that share it.
    QString upperTitle;
    QString title;
    // What a screen reader and the title's tooltip call the column where its title is blank.
    QString spokenTitle;
    int width = 0; // 0: left to the view
    Kind kind = Kind::ReadOnly;
    Qt::Alignment alignment = Qt::AlignRight;
    // What the values mean and which of them make sense: the title's tooltip.
    QString hint;
    // Number columns: the range of the record field behind them.
    qint64 minimum = 0;
    qint64 maximum = 0;
    // Choice columns; shared where columns offer the same list.
    std::shared_ptr<ChoiceList> choices;
    // Choice columns: shown for -1, "none", when the list has no entry for it.
    QString noneText;
    // Choice columns: texts for values that are shown but not offered (a tank switched off).
    ChoiceList unoffered;
    // Read-only columns with an ellipsis button.
    bool ellipsis = false;
};

class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The header's upper title of a column.
    static constexpr int UpperTitleRole = Qt::UserRole + 1;

    RowTableModel(QList<TableField> fields, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const GridColumn& column(int column) const { return FColumns.at(column); }
    int columnOfField(const QString& field) const;
    // The most characters a text column keeps; 0 when unbounded.
    int textLength(int column) const { return FFields.at(FColumnFields.at(column)).maxLength; }
    // A column's list changes in place; its cells are shown anew. Values in unoffered are
    // named by its texts but cannot be chosen.
    void setChoices(int column, const ChoiceList& choices, const ChoiceList& unoffered = {});

    // Fields by name; an integer field reads as an int or as a null QVariant.
    QVariant value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QVariant& value);
    // 0 for an empty field.
    qint32 intValue(int row, const QString& field) const;

    // A value loaded from a file that did not fit: coloured, with the text as its tooltip,
    // until the cell is edited or the table emptied.
    void markMisfit(int row, const QString& field, const QString& text);
    bool isMarked(int row, const QString& field) const;

    // Fields not named stay empty.
    void appendRow(const QVariantMap& values);
    void clear();

private:
    int fieldIndex(const QString& name) const;
    QVariant normalized(int field, const QVariant& value) const;
    QVariant cellValue(int row, int column) const;

    QList<TableField> FFields;
    QList<GridColumn> FColumns;
    QList<int> FColumnFields;
    QList<QList<QVariant>> FRows;
    // (row, field) of the marked values, with their texts.
    QHash<QPair<int, int>, QString> FMisfits;
};
