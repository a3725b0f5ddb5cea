#pragma once
// A horizontal header with titles on two levels: adjacent columns that share an upper title
// get it once across them, their own titles beneath; a column without one fills both levels.
// The upper title comes from the model's RowTableModel::UpperTitleRole.

#include <QHeaderView>

class TwoLevelHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TwoLevelHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The visual range of columns that share the upper title of this one.
    std::pair<int, int> spanOf(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString upperTitle(int logicalIndex) const;
    bool hasUpperTitles() const;
    void paintCell(QPainter* painter, const QRect& cell, const QRect& clip, const QString& text,
                   int logicalIndex) const;
};
