/*
 * Draws a horizontal header in two levels, the upper title spanning neighbouring columns that
 * share it. The titles come from the model's headerData(), the upper one under RowTableModel's own
 * role. Qt paints one section at a time, so paintSection() finds the span around its column, draws
 * the full title and clips it to that column. Spans follow the order on screen, not the model's
 * order.
 */
#include "ui/editor/TwoLevelHeaderView.h"

#include "ui/editor/RowTableModel.h"

#include <QPainter>

TwoLevelHeaderView::TwoLevelHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // A spanned title is drawn in pieces by each of its columns: all of them must be redrawn.
    connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
}

QString TwoLevelHeaderView::upperTitle(int logicalIndex) const
{
    if (!model())
        return {};
    return model()->headerData(logicalIndex, orientation(), RowTableModel::UpperTitleRole).toString();
}

bool TwoLevelHeaderView::hasUpperTitles() const
{
    for (int i = 0; i < count(); ++i) {
        if (!upperTitle(i).isEmpty())
            return true;
    }
    return false;
}

QSize TwoLevelHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // One upper title doubles the height for the whole header; columns without one use all of it
    // for their single title.
    if (hasUpperTitles())
        size.setHeight(size.height() * 2);
    return size;
}

// Returns visual positions, both inclusive. With titles A, A, B, A on screen, the second column
// gives {0, 1} and the last {3, 3}: equal titles join only when adjacent. An empty title spans
// nothing but itself.
std::pair<int, int> TwoLevelHeaderView::spanOf(int logicalIndex) const
{
    const QString title = upperTitle(logicalIndex);
    int first = visualIndex(logicalIndex);
    int last = first;
    if (title.isEmpty())
        return {first, last};
    // The parameter hides the method of the same name, hence this->.
    while (first > 0 && upperTitle(this->logicalIndex(first - 1)) == title)
        --first;
    while (last + 1 < count() && upperTitle(this->logicalIndex(last + 1)) == title)
        ++last;
    return {first, last};
}

void TwoLevelHeaderView::paintCell(QPainter* painter, const QRect& cell, const QRect& clip, const QString& text,
                                   int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = cell;
    option.section = logicalIndex;
    option.text = text;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Enabled;
    // Restoring the painter drops the clip, which would otherwise cut off whatever is painted
    // next.
    painter->save();
    painter->setClipRect(clip);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

void TwoLevelHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString lower =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QString upper = upperTitle(logicalIndex);
    if (upper.isEmpty()) {
        paintCell(painter, rect, rect, lower, logicalIndex);
        return;
    }
    // An odd pixel goes to the lower half: a height of 43 splits into 21 and 22.
    const int half = rect.height() / 2;
    // The whole span is drawn under a clip to this column, so the pieces join into one title.
    const auto [first, last] = spanOf(logicalIndex);
    // Positions are asked for by logical index, so the visual ends are converted first. For
    // columns 50 and 70 wide starting at 0, left is 0 and right 120; both draw the same 120-pixel
    // cell, each showing its own part.
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    const QRect upperCell(left, rect.top(), right - left, half);
    const QRect upperClip(rect.left(), rect.top(), rect.width(), half);
    paintCell(painter, upperCell, upperClip, upper, logicalIndex);
    const QRect lowerCell(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    paintCell(painter, lowerCell, lowerCell, lower, logicalIndex);
}
