/*
 * Paints the whole picture anew on each paint event from FCurve, which setCurve replaces before
 * asking for a repaint. The steps of paintEvent build on each other: the extents of the data give
 * the axes, the axes give the labels, the label sizes give the plot rectangle, and that gives the
 * mapping to pixels. The grid goes down first, then the curve, then the mark of the failed row on
 * top. A row without a volume still counts towards the level axis.
 */
#include "ui/calibration/CalibrationCurveView.h"

#include "config/ConfigFields.h"
#include "ui/calibration/CurveAxis.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor CurveColour(0, 0, 160);
const QColor ErrorColour(128, 0, 0);
const QColor GridColour(220, 220, 220);
constexpr int Margin = 8;
constexpr int TickLength = 4;

} // namespace

CalibrationCurveView::CalibrationCurveView(QWidget* parent)
    : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CalibrationCurveView::setCurve(const Calibration::CalibrationCurve& curve)
{
    FCurve = curve;
    update();
}

QSize CalibrationCurveView::sizeHint() const
{
    return {300, 300};
}

QSize CalibrationCurveView::minimumSizeHint() const
{
    // Lets a layout squeeze the view to nothing; paintEvent draws nothing when the plot falls
    // under 10 pixels either way.
    return {0, 0};
}

void CalibrationCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();

    // Starting from zero keeps zero on both axes, and a negative volume extends the volume axis
    // downwards.
    double maxLevel = 0;
    double minVolume = 0;
    double maxVolume = 0;
    for (const auto& point : FCurve.points) {
        maxLevel = qMax(maxLevel, double(point.level));
        if (point.volume) {
            minVolume = qMin(minVolume, double(*point.volume));
            maxVolume = qMax(maxVolume, double(*point.volume));
        }
    }
    using Calibration::CurveAxis;
    using Calibration::tickLabel;
    const CurveAxis xAxis = CurveAxis::covering(0, maxLevel);
    const CurveAxis yAxis = CurveAxis::covering(minVolume, maxVolume);

    int labelWidth = 0;
    for (double v : yAxis.ticks())
        labelWidth = qMax(labelWidth, metrics.horizontalAdvance(tickLabel(v)));
    // Labels are centred on their ticks, so half the last level label may stick out on the right
    // and half a text line at the top. The two lines reserved below hold the level labels and the
    // axis title.
    const int lineHeight = metrics.height();
    // Room for the rotated axis title, the tick labels and the ticks.
    const QRect plot = rect().adjusted(Margin + lineHeight + labelWidth + TickLength + 2, Margin + lineHeight / 2,
                                       -Margin - metrics.horizontalAdvance(tickLabel(xAxis.high)) / 2,
                                       -Margin - 2 * lineHeight - TickLength);
    if (plot.width() < 10 || plot.height() < 10)
        return;

    auto toX = [&](double level) {
        return plot.left() + (level - xAxis.low) / (xAxis.high - xAxis.low) * plot.width();
    };
    // Screen y grows downwards, so the height is taken off the bottom: on an axis from 0 to 1000
    // in a plot 200 pixels high, a volume of 250 lies 50 pixels above the bottom.
    auto toY = [&](double volume) {
        return plot.bottom() - (volume - yAxis.low) / (yAxis.high - yAxis.low) * plot.height();
    };

    const QColor text = palette().color(QPalette::Text);
    for (double v : xAxis.ticks()) {
        const double x = toX(v);
        painter.setPen(GridColour);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(text);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
        const QString label = tickLabel(v);
        painter.drawText(
            QPointF(x - metrics.horizontalAdvance(label) / 2.0, plot.bottom() + TickLength + metrics.ascent()), label);
    }
    for (double v : yAxis.ticks()) {
        const double y = toY(v);
        painter.setPen(GridColour);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawLine(QPointF(plot.left() - TickLength, y), QPointF(plot.left(), y));
        const QString label = tickLabel(v);
        painter.drawText(
            QPointF(plot.left() - TickLength - 2 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2.0 - 1),
            label);
    }
    // Drawn after the grid so that the frame covers the ends of its lines; the pen still has the
    // text colour from the tick loops.
    painter.drawRect(plot);

    const QString levelTitle = ConfigTitles::withUnit(QStringLiteral("Уровень"), ConfigTitles::Millimetres);
    painter.drawText(
        QPointF(plot.center().x() - metrics.horizontalAdvance(levelTitle) / 2.0, height() - Margin - metrics.descent()),
        levelTitle);
    const QString volumeTitle = QStringLiteral("Объём");
    painter.save();
    // After the turn the text runs upwards from the origin, which therefore sits half the title's
    // width below the plot's middle. The save and restore around it keep the turned coordinates
    // from the curve.
    painter.translate(Margin + metrics.ascent(), plot.center().y() + metrics.horizontalAdvance(volumeTitle) / 2.0);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), volumeTitle);
    painter.restore();

    // Rows that are no number break the curve rather than pull it to zero.
    QPainterPath path;
    // True while the previous row had a volume. Volumes 10, none, 30, 40 give a move to 10, a gap,
    // a move to 30 and a line to 40.
    bool drawing = false;
    for (const auto& point : FCurve.points) {
        if (!point.volume) {
            drawing = false;
            continue;
        }
        const QPointF at(toX(point.level), toY(*point.volume));
        if (drawing)
            path.lineTo(at);
        else
            path.moveTo(at);
        drawing = true;
    }
    // The slack of 3 pixels keeps the full pen width of a curve that runs along the frame. The
    // clip also holds for the mark drawn below.
    painter.setClipRect(plot.adjusted(-3, -3, 3, 3));
    painter.setPen(QPen(CurveColour, 1.5));
    painter.drawPath(path);

    if (FCurve.failedRow < 0 || FCurve.failedRow >= FCurve.points.size())
        return;
    const auto& failed = FCurve.points.at(FCurve.failedRow);
    const double x = toX(failed.level);
    painter.setPen(QPen(ErrorColour, 1, Qt::DashLine));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // The level in words too: a slip near the bottom of the scale barely bends the curve.
    const QString level = QStringLiteral("#%1").arg(failed.level);
    const int textWidth = metrics.horizontalAdvance(level);
    // The text goes left of the line when it would not fit on the right. With the plot's right
    // edge at 300 and a text 40 wide, x = 250 puts it at 253, while x = 270 would reach 313, so it
    // starts at 227.
    const double textX = x + 3 + textWidth < plot.right() ? x + 3 : x - 3 - textWidth;
    painter.setPen(ErrorColour);
    painter.drawText(QPointF(textX, plot.top() + metrics.ascent() + 2), level);
    // A row that fails because it is no number has no point to mark; the dashed line and the level
    // stand alone.
    if (failed.volume) {
        painter.setPen(QPen(ErrorColour, 2));
        painter.setBrush(ErrorColour);
        painter.drawEllipse(QPointF(x, toY(*failed.volume)), 4, 4);
    }
}
