/*
 * Turns the blocks of a sheet into painted pages. One painter object walks the blocks from first
 * to last with a single cursor down the page. Blocks after the title first ask for the height they
 * need, which may end the page, then paint from the cursor and move it past what they painted.
 * Heights are measured with the same fonts and widths that are used for painting, so the two have
 * to be changed together. The free functions open a painter on a device, or run the same painting
 * into a PDF held in memory and then saved.
 */
#include "sheet/SheetRenderer.h"

#include "base/SafeFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>

namespace {

// Font sizes in points; whole ones, as they are pixel sizes of the point-sized coordinates.
constexpr int TitleSize = 15;
constexpr int HeadingSize = 11;
constexpr int BodySize = 8;
constexpr int SmallSize = 7;
// Space inside a table cell, and between blocks.
constexpr qreal CellPadding = 3;
constexpr qreal BlockGap = 12;
constexpr qreal ColumnGap = 18;
constexpr qreal MinColumnWidth = 24;
constexpr qreal CurveMinHeight = 130;
const QColor HeaderShade(232, 232, 232);
const QColor RuleColour(150, 150, 150);

QFont sheetFont(int size, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Pixels of the painter's point-sized coordinates: the same size on every device.
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// The pages in turn: a cursor down the page, a new page when a block does not fit, the page
// number at the foot of each.
class SheetPainter {
public:
    SheetPainter(QPagedPaintDevice& device, QPainter& painter)
        : FDevice(device)
        , FPainter(painter)
    {
        // At 300 dots per inch the scale is 300 / 72, about 4.17, so a length of 72 is one inch on
        // the page.
        const qreal scale = device.logicalDpiX() / 72.0;
        painter.scale(scale, scale);
        const QRectF paint = device.pageLayout().paintRect(QPageLayout::Point);
        // Only the size is needed, since the painter's origin is already the top left corner of
        // this area. A4 with 15 mm margins gives a width of about 510 points.
        FWidth = paint.width();
        FFootTop = paint.height() - lineHeight(SmallSize) - 2;
    }

    // Two Fields blocks in a row use up two steps of the list: of three in a row the first two
    // share a line and the third gets the full width.
    void paint(const QList<SheetBlock>& blocks)
    {
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const SheetBlock& block = blocks.at(i);
            switch (block.kind) {
            case SheetBlock::Kind::Title:
                title(block);
                break;
            case SheetBlock::Kind::Fields:
                // Two settings sections side by side: the short ones fill half a line each.
                if (i + 1 < blocks.size() && blocks.at(i + 1).kind == SheetBlock::Kind::Fields) {
                    fieldPair(block, &blocks.at(i + 1));
                    ++i;
                } else {
                    fieldPair(block, nullptr);
                }
                break;
            case SheetBlock::Kind::Table:
                table(block);
                break;
            case SheetBlock::Kind::Calibration:
                calibration(block);
                break;
            }
            FY += BlockGap;
        }
        // newPage() paints the foot of the page it leaves, so the last page needs its own here.
        foot();
    }

private:
    static qreal lineHeight(int size) { return QFontMetricsF(sheetFont(size)).height() + 2; }

    qreal textWidth(const QString& text, int size, bool bold = false) const
    {
        return QFontMetricsF(sheetFont(size, bold)).horizontalAdvance(text);
    }

    // Text too long for the box ends in an ellipsis instead of running into the next cell. The
    // painter's font and pen are changed and not put back, so code that draws lines afterwards has
    // to set its pen again.
    void text(const QRectF& box, const QString& text, int size, bool bold = false, int flags = Qt::AlignLeft)
    {
        FPainter.setFont(sheetFont(size, bold));
        FPainter.setPen(Qt::black);
        const QString shown = QFontMetricsF(FPainter.font()).elidedText(text, Qt::ElideRight, box.width());
        FPainter.drawText(box, flags | Qt::AlignVCenter, shown);
    }

    // Starts a new page unless height more fits on this one; a block taller than a page starts
    // on a page of its own and runs off it.
    void keep(qreal height)
    {
        // At the top of a page a new one would gain no room and only leave an empty page behind.
        if (FY > 0 && FY + height > FFootTop)
            newPage();
    }

    void newPage()
    {
        // The foot comes first, while the device is still on the old page and FPage still holds
        // its number.
        foot();
        FDevice.newPage();
        ++FPage;
        FY = 0;
    }

    // The text on the left stays empty on pages that end before a Title block is painted, as
    // title() is what sets it.
    void foot()
    {
        const qreal y = FFootTop + 2;
        FPainter.setPen(QPen(RuleColour, 0.5));
        FPainter.drawLine(QPointF(0, y), QPointF(FWidth, y));
        text(QRectF(0, y, FWidth, lineHeight(SmallSize)), FFootText, SmallSize);
        text(QRectF(0, y, FWidth, lineHeight(SmallSize)), QStringLiteral("Стр. %1").arg(FPage), SmallSize, false,
             Qt::AlignRight);
    }

    void heading(const QString& caption, qreal width, qreal x = 0)
    {
        text(QRectF(x, FY, width, lineHeight(HeadingSize)), caption, HeadingSize, true);
    }

    void title(const SheetBlock& block)
    {
        FFootText = block.text;
        text(QRectF(0, FY, FWidth, lineHeight(TitleSize)), block.text, TitleSize, true);
        FY += lineHeight(TitleSize);
        for (const QString& line : block.lines) {
            text(QRectF(0, FY, FWidth, lineHeight(BodySize)), line, BodySize);
            FY += lineHeight(BodySize);
        }
        FPainter.setPen(QPen(Qt::black, 0.8));
        FPainter.drawLine(QPointF(0, FY + 3), QPointF(FWidth, FY + 3));
        FY += 6;
    }

    // Has to match what fields() paints, one heading line and one body line per entry, because
    // fieldPair() reserves room and moves the cursor by this figure.
    qreal fieldsHeight(const SheetBlock& block) const
    {
        return lineHeight(HeadingSize) + block.lines.size() * lineHeight(BodySize);
    }

    // Works down with a position of its own and leaves FY alone, so that two blocks can start at
    // the same height.
    void fields(const SheetBlock& block, qreal x, qreal width)
    {
        qreal y = FY;
        text(QRectF(x, y, width, lineHeight(HeadingSize)), block.text, HeadingSize, true);
        y += lineHeight(HeadingSize);
        qreal labelWidth = 0;
        for (const QString& line : block.lines)
            labelWidth =
                qMax(labelWidth, textWidth(line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(':'), BodySize));
        // Values start 8 points after the longest label, but labels get at most half the width:
        // 123 points of 246.
        labelWidth = qMin(labelWidth + 8, width / 2);
        for (const QString& line : block.lines) {
            const qreal h = lineHeight(BodySize);
            text(QRectF(x, y, labelWidth, h), line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(':'), BodySize);
            // Takes everything after the first tab, so a value with tabs in it is not cut.
            text(QRectF(x + labelWidth, y, width - labelWidth, h), line.section(QLatin1Char('\t'), 1), BodySize, true);
            y += h;
        }
    }

    void fieldPair(const SheetBlock& left, const SheetBlock* right)
    {
        const qreal half = (FWidth - ColumnGap) / 2;
        const qreal height = qMax(fieldsHeight(left), right ? fieldsHeight(*right) : 0.0);
        // Room is asked for before either side is painted, as a new page moves the cursor both
        // sides start from. The taller side decides how far the row moves on.
        keep(height);
        fields(left, 0, right ? half : FWidth);
        if (right)
            fields(*right, half + ColumnGap, half);
        FY += height;
    }

    // Each column as wide as its longest cell; the room left goes to titles wider than their
    // cells, which wrap in what they get. Cells too wide for the page narrow alike.
    QList<qreal> columnWidths(const QStringList& headers, const QList<QStringList>& rows, qreal width) const
    {
        // The headers decide the number of columns; cells missing from a row count as empty. A
        // title asks only for its longest word, since it can wrap between words.
        QList<qreal> cells;
        QList<qreal> titles;
        qreal cellTotal = 0;
        qreal titleExcess = 0;
        for (qsizetype c = 0; c < headers.size(); ++c) {
            qreal cell = 0;
            for (const QStringList& row : rows)
                cell = qMax(cell, textWidth(row.value(c), BodySize));
            qreal title = 0;
            for (const QString& word : headers.at(c).split(QLatin1Char(' ')))
                title = qMax(title, textWidth(word, SmallSize, true));
            cells << qMax(cell + 2 * CellPadding, MinColumnWidth);
            titles << title + 2 * CellPadding;
            cellTotal += cells.last();
            titleExcess += qMax(0.0, titles.last() - cells.last());
        }
        // Cells that need 600 points where 510 are there are all multiplied by 0.85, and titles
        // get nothing extra.
        if (cellTotal > width) {
            for (qreal& w : cells)
                w *= width / cellTotal;
            return cells;
        }
        // The part of the missing title width that can be given. With 60 points to spare and
        // titles short of 120 in all, a column gets half of what its title lacks. Capped at the
        // whole, so a small table stays narrower than the page.
        const qreal share = titleExcess > 0 ? qMin(1.0, (width - cellTotal) / titleExcess) : 0;
        for (qsizetype c = 0; c < cells.size(); ++c)
            cells[c] += qMax(0.0, titles.at(c) - cells.at(c)) * share;
        return cells;
    }

    // The title, wrapped at a word where it can be.
    QRectF titleRect(const QRectF& box, const QString& title, bool paint)
    {
        QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Needed for measuring too, as boundingRect() works with the painter's current font.
        FPainter.setFont(sheetFont(SmallSize, true));
        FPainter.setPen(Qt::black);
        if (paint)
            FPainter.drawText(box, title, option);
        return FPainter.boundingRect(box, title, option);
    }

    bool twoLevel(const SheetBlock& block) const
    {
        return std::any_of(block.upperHeaders.begin(), block.upperHeaders.end(),
                           [](const QString& upper) { return !upper.isEmpty(); });
    }

    // The box is 1000 points high so that height does not limit the measuring, and as wide as the
    // inside of the cell titleCell() paints, so that a title wraps the same way when measured and
    // when painted.
    qreal titlesHeight(const QStringList& titles, const QList<qreal>& widths)
    {
        qreal height = 0;
        for (qsizetype c = 0; c < titles.size(); ++c)
            height = qMax(height,
                          titleRect(QRectF(0, 0, widths.at(c) - 2 * CellPadding, 1000), titles.at(c), false).height());
        return height + 2 * CellPadding;
    }

    qreal headerHeight(const SheetBlock& block, const QList<qreal>& widths)
    {
        const qreal lower = titlesHeight(block.headers, widths);
        // The upper row's height is the same sum that headerRow() uses to split the header again.
        return twoLevel(block) ? lower + lineHeight(SmallSize) + CellPadding : lower;
    }

    void titleCell(const QRectF& cell, const QString& title)
    {
        FPainter.fillRect(cell, HeaderShade);
        FPainter.setPen(QPen(RuleColour, 0.5));
        FPainter.drawRect(cell);
        titleRect(cell.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding), title, true);
    }

    // A column without an upper title has its title over both rows; an upper title spans the
    // columns that share it.
    void headerRow(const SheetBlock& block, const QList<qreal>& widths, qreal x, qreal height)
    {
        const qreal upper = twoLevel(block) ? lineHeight(SmallSize) + CellPadding : 0;
        qreal left = x;
        for (qsizetype c = 0; c < block.headers.size(); ++c) {
            const QString group = block.upperHeaders.value(c);
            if (group.isEmpty()) {
                titleCell(QRectF(left, FY, widths.at(c), height), block.headers.at(c));
            } else {
                // Only the first column of a run paints the shared title. With the upper titles
                // empty, A, A, B, the first column takes the full height, A is painted once over
                // two columns and B over one. At c = 0 the value before it is empty, so a run can
                // start there.
                if (block.upperHeaders.value(c - 1) != group) {
                    qreal span = 0;
                    for (qsizetype s = c; s < block.headers.size() && block.upperHeaders.value(s) == group; ++s)
                        span += widths.at(s);
                    titleCell(QRectF(left, FY, span, upper), group);
                }
                titleCell(QRectF(left, FY + upper, widths.at(c), height - upper), block.headers.at(c));
            }
            left += widths.at(c);
        }
        FY += height;
    }

    // Draws a cell for each width, so a row with too few cells still gets its full grid. The first
    // column stays left-aligned even with numbersRight.
    void bodyRow(const QStringList& row, const QList<qreal>& widths, qreal x, bool numbersRight)
    {
        const qreal height = lineHeight(BodySize) + CellPadding;
        qreal left = x;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF cell(left, FY, widths.at(c), height);
            // Set again for each cell, because text() leaves the pen black.
            FPainter.setPen(QPen(RuleColour, 0.5));
            FPainter.drawRect(cell);
            const int align = numbersRight && c > 0 ? Qt::AlignRight : Qt::AlignLeft;
            text(cell.adjusted(CellPadding, 0, -CellPadding, 0), row.value(c), BodySize, false, align);
            left += widths.at(c);
        }
        FY += height;
    }

    void note(const QString& line)
    {
        FPainter.save();
        QFont font = sheetFont(BodySize);
        font.setItalic(true);
        FPainter.setFont(font);
        FPainter.drawText(QRectF(0, FY, FWidth, lineHeight(BodySize)), Qt::AlignLeft | Qt::AlignVCenter, line);
        FPainter.restore();
        FY += lineHeight(BodySize);
    }

    // A grid's rows; a page break repeats the column titles.
    void table(const SheetBlock& block)
    {
        const QList<qreal> widths = columnWidths(block.headers, block.rows, FWidth);
        const qreal header = headerHeight(block, widths);
        const qreal row = lineHeight(BodySize) + CellPadding;
        // Caption, column titles and up to three rows have to fit together, so that a caption is
        // not left at the foot of a page with its rows on the next.
        keep(lineHeight(HeadingSize) + header + row * qMin<qsizetype>(block.rows.size(), 3));
        heading(block.text, FWidth);
        FY += lineHeight(HeadingSize);
        for (const QString& line : block.lines)
            note(line);
        if (block.rows.isEmpty())
            return;
        headerRow(block, widths, 0, header);
        for (const QStringList& cells : block.rows) {
            if (FY + row > FFootTop) {
                newPage();
                headerRow(block, widths, 0, header);
            }
            bodyRow(cells, widths, 0, false);
        }
    }

    // The compact table in up to three pairs of columns on the left, the curve on the right;
    // kept on one page.
    void calibration(const SheetBlock& block)
    {
        const qsizetype count = block.rows.size();
        const int pairs = count > 28 ? 3 : count > 14 ? 2 : 1;
        // Rounded up, so the last pair is the one that may be shorter: 29 rows make three pairs of
        // 10, 10 and 9, while 15 rows make two of 8 and 7.
        const qsizetype perPair = (count + pairs - 1) / pairs;
        const QList<qreal> widths = columnWidths(block.headers, block.rows, FWidth);
        const qreal header = headerHeight(block, widths);
        const qreal row = lineHeight(BodySize) + CellPadding;
        const qreal tableHeight = count ? header + perPair * row : lineHeight(BodySize);
        const qreal height = qMax(tableHeight, count ? CurveMinHeight : 0.0);
        keep(lineHeight(HeadingSize) + height);
        heading(block.text, FWidth);
        FY += lineHeight(HeadingSize);
        for (const QString& line : block.lines)
            note(line);
        // The widths are used only below this point: a block with rows needs two headers, one
        // without rows may have none.
        if (count == 0)
            return;

        const qreal top = FY;
        const qreal pairWidth = widths.at(0) + widths.at(1);
        for (int p = 0; p < pairs; ++p) {
            // Each pair starts from the same height again, because headerRow() and bodyRow() move
            // the cursor.
            FY = top;
            const qreal x = p * (pairWidth + 6);
            headerRow(block, widths, x, header);
            for (qsizetype r = p * perPair; r < qMin(count, (p + 1) * perPair); ++r)
                bodyRow(block.rows.at(r), widths, x, true);
        }
        const qreal curveLeft = pairs * (pairWidth + 6) + ColumnGap;
        curve(block, QRectF(curveLeft, top, FWidth - curveLeft, height));
        // The last pair may end higher than the others and the curve lower than all of them, so
        // the reserved height decides.
        FY = top + height;
    }

    void curve(const SheetBlock& block, const QRectF& area)
    {
        const qreal labelWidth = 44;
        const qreal labelHeight = lineHeight(SmallSize);
        // Leaves room for the volume numbers on the left, half a line above for the top number,
        // which is centred on its grid line, and two lines below for the level numbers and the
        // axis title.
        const QRectF plot = area.adjusted(labelWidth, labelHeight / 2, -4, -labelHeight * 2);
        qreal maxLevel = 0;
        qreal minVolume = 0;
        qreal maxVolume = 0;
        for (const QPointF& p : block.curve) {
            maxLevel = qMax(maxLevel, p.x());
            minVolume = qMin(minVolume, p.y());
            maxVolume = qMax(maxVolume, p.y());
        }
        // A curve that is empty or all zeros would otherwise make at() divide by zero.
        if (maxLevel <= 0)
            maxLevel = 1;
        if (maxVolume <= minVolume)
            maxVolume = minVolume + 1;
        const auto at = [&](const QPointF& p) {
            return QPointF(plot.left() + p.x() / maxLevel * plot.width(),
                           plot.bottom() - (p.y() - minVolume) / (maxVolume - minVolume) * plot.height());
        };

        // Five lines each way, the first being the axis. A top level of 2300 is marked 0, 575,
        // 1150, 1725 and 2300; volumes from -20 to 380 are marked -20, 80, 180, 280 and 380.
        const int divisions = 4;
        for (int i = 0; i <= divisions; ++i) {
            const qreal fx = plot.left() + plot.width() * i / divisions;
            const qreal fy = plot.bottom() - plot.height() * i / divisions;
            FPainter.setPen(QPen(i == 0 ? Qt::black : HeaderShade.darker(110), i == 0 ? 0.8 : 0.4));
            FPainter.drawLine(QPointF(fx, plot.top()), QPointF(fx, plot.bottom()));
            FPainter.drawLine(QPointF(plot.left(), fy), QPointF(plot.right(), fy));
            const QString level = QString::number(qRound(maxLevel * i / divisions));
            text(QRectF(fx - 30, plot.bottom() + 1, 60, labelHeight), level, SmallSize, false, Qt::AlignHCenter);
            const QString volume = QString::number(qRound(minVolume + (maxVolume - minVolume) * i / divisions));
            text(QRectF(area.left(), fy - labelHeight / 2, labelWidth - 3, labelHeight), volume, SmallSize, false,
                 Qt::AlignRight);
        }
        text(QRectF(plot.left(), plot.bottom() + labelHeight, plot.width(), labelHeight), block.headers.value(0),
             SmallSize, false, Qt::AlignHCenter);
        text(QRectF(plot.left() + 3, plot.top(), plot.width(), labelHeight), block.headers.value(1), SmallSize);

        QPainterPath path;
        for (qsizetype i = 0; i < block.curve.size(); ++i) {
            if (i == 0)
                path.moveTo(at(block.curve.at(i)));
            else
                path.lineTo(at(block.curve.at(i)));
        }
        FPainter.setPen(QPen(QColor(0, 70, 160), 1.2));
        FPainter.setBrush(Qt::NoBrush);
        FPainter.drawPath(path);
    }

    QPagedPaintDevice& FDevice;
    QPainter& FPainter;
    qreal FWidth = 0;
    qreal FFootTop = 0;
    // The cursor, in points from the top of the printable area; back to 0 on a new page.
    qreal FY = 0;
    int FPage = 1;
    QString FFootText;
};

} // namespace

namespace SheetRenderer {

bool paint(QPagedPaintDevice& device, const QList<SheetBlock>& blocks)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    SheetPainter(device, painter).paint(blocks);
    return painter.end();
}

QByteArray pdf(const QList<SheetBlock>& blocks)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("tolv-conf"));
        if (!blocks.isEmpty())
            writer.setTitle(blocks.first().text);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        // Layout and resolution have to be set before painting, as the scale and the page size are
        // read from the device once at the start.
        writer.setResolution(300);
        paint(writer, blocks);
    }
    return bytes;
}

// The document is complete in memory before SafeFile is called, so the file is not touched while
// pages are painted.
void writePdf(const QString& fileName, const QList<SheetBlock>& blocks)
{
    SafeFile::replace(fileName, pdf(blocks), QStringLiteral("Не удалось сохранить PDF %1"));
}

} // namespace SheetRenderer
