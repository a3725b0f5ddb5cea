/*
 * Compares two configurations and their calibration tables and describes each difference in a line
 * of text. compare() first warns about empty sides, then runs one DiffBuilder over the pages of
 * ConfigFields and after that over the tables Loaded on the side after. The builder collects its
 * lines in that order. What counts as different and how a value reads is left to ConfigField,
 * while the builder decides which rows and levels are worth reporting and which values are lost.
 */
#include "config/ConfigDiff.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

namespace {

const QString kArrow = QStringLiteral(" → ");
// Enough level ranges to find the change in the calibration editor; the count says the rest.
constexpr int kRangesShown = 3;
// Changed levels named one by one before "и ещё N уровней".
constexpr int kLevelsShown = 5;

QString onOff(bool active)
{
    return Choices::onOff().displayText(active ? 1 : 0);
}

// 1 значение, 3 значения, 5 значений.
QString counted(int n, const char* one, const char* few, const char* many)
{
    // The numbers 11 to 14 take the "many" form whatever their last digit: 21 gives "21 значение",
    // but 11 and 112 give "значений".
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = one;
        else if (last >= 2 && last <= 4)
            word = few;
    }
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

QString valuesCount(int n)
{
    return counted(n, "значение", "значения", "значений");
}

// Levels of the changed points as ranges of neighbours: "уровни 120–140, 300 мм".
QString levels(const QList<int>& points)
{
    QStringList ranges;
    int shown = 0;
    for (qsizetype k = 0; k < points.size(); ++k) {
        // Extends the range while the next point is the direct neighbour, so points must be in
        // ascending order. Points 12, 13, 14 and 30 become "120–140, 300" with a step of 10.
        qsizetype end = k;
        while (end + 1 < points.size() && points.at(end + 1) == points.at(end) + 1)
            ++end;
        // Reached only when a further range exists, so the ellipsis never follows a complete list.
        if (shown == kRangesShown) {
            ranges << QStringLiteral("…");
            break;
        }
        const int first = TankTable::LevelStep * points.at(k);
        const int last = TankTable::LevelStep * points.at(end);
        ranges << (first == last ? QString::number(first) : QStringLiteral("%1–%2").arg(first).arg(last));
        ++shown;
        // The loop's own increment then moves on to the first point after the range.
        k = end;
    }
    const QString word = points.size() == 1 ? QStringLiteral("уровень") : QStringLiteral("уровни");
    return QStringLiteral("%1 %2 мм").arg(word, ranges.join(QStringLiteral(", ")));
}

// Holds references to both configurations, so they must outlive the builder. Lines are only ever
// appended, which makes the order of the calls the order of the text.
class DiffBuilder {
public:
    DiffBuilder(const TTerminalConfig& before, const TTerminalConfig& after, bool beforeIsFile)
        : FBefore(before)
        , FAfter(after)
        , FBeforeIsFile(beforeIsFile)
    {
    }

    void page(const ConfigPage& page)
    {
        // A page with no rows is a single form: its fields are read with item 0, and its active
        // and rowName functions are not called, as they may be unset.
        if (page.rows == 0) {
            for (const ConfigField& field : page.fields)
                changed(page.caption, field, 0);
            return;
        }
        for (int item = 0; item < page.rows; ++item)
            row(page, item);
    }

    void table(int index, const TTankTable& before, const TTankTable& after, const QString& beforeSide)
    {
        const QString where = prefix(ConfigTitles::TankPage, ConfigTitles::tankName(index), ConfigTitles::Calibration);
        // Comparing with a table that was not read would report every level as changed, so one
        // line says so instead.
        if (!before.Loaded) {
            FLines << where + QStringLiteral("не с чем сравнить, таблица не считана в %1").arg(beforeSide);
            return;
        }
        // The Hmax on the side after splits the changed points: those up to it are written as
        // changes, those above it as losses.
        const int hmax = FAfter.tanks[index].hmax;
        if (before.holds(after, hmax))
            return;
        // The highest level at which the side before has known values. A file stops at its own
        // Hmax; otherwise the limit is one step past the last point, 4000 for 400 points, and
        // excludes nothing.
        const int known = FBeforeIsFile ? int(FBefore.tanks[index].hmax) : TankTable::LevelStep * TankTable::Points;
        QList<int> shown;
        QList<int> lost;
        for (int j = 0; j < TankTable::Points; ++j) {
            // With a file whose Hmax is 2000, a difference at 2010 is skipped, because the file
            // says nothing about that level.
            if (before.Volumes[size_t(j)] == after.Volumes[size_t(j)] || TankTable::LevelStep * j > known)
                continue;
            (TankTable::LevelStep * j <= hmax ? shown : lost).append(j);
        }
        // Each level by itself, so that a shifted or mistyped table shows which volumes moved.
        for (qsizetype k = 0; k < shown.size() && k < kLevelsShown; ++k) {
            const size_t j = size_t(shown.at(k));
            const QString level = QStringLiteral("%1 мм").arg(TankTable::LevelStep * int(j));
            FLines << prefix(ConfigTitles::TankPage, ConfigTitles::tankName(index), level)
                          + QString::number(before.Volumes[j]) + kArrow + QString::number(after.Volumes[j]);
        }
        // With 12 changed levels, five have lines of their own and this one says "и ещё 7
        // уровней".
        if (shown.size() > kLevelsShown)
            FLines << where
                          + QStringLiteral("и ещё %1")
                                .arg(counted(int(shown.size()) - kLevelsShown, "уровень", "уровня", "уровней"));
        // Points above the new Hmax are summed up by count and ranges, since their new values will
        // not be kept.
        if (!lost.isEmpty())
            FLines << where
                          + QStringLiteral("будут потеряны %1 выше Hmax, %2")
                                .arg(valuesCount(int(lost.size())), levels(lost));
    }

    QStringList lines() const { return FLines; }

private:
    static QString prefix(const QString& page, const QString& row, const QString& title)
    {
        QStringList parts {page};
        if (!row.isEmpty())
            parts << row;
        if (!title.isEmpty())
            parts << title;
        return parts.join(QStringLiteral(", ")) + QStringLiteral(": ");
    }

    void changed(const QString& page, const ConfigField& field, int item, const QString& row = QString())
    {
        if (field.sameIn(FBefore, FAfter, item))
            return;
        const QString where = prefix(page, row, field.title);
        // Not even the masked values are printed, only the fact of the change.
        if (field.kind == ConfigField::Kind::Password)
            FLines << where + QStringLiteral("изменён");
        else
            FLines << where + field.shown(FBefore, item) + kArrow + field.shown(FAfter, item);
    }

    void row(const ConfigPage& page, int item)
    {
        const QString name = page.rowName(item);
        const bool wasOn = page.active(FBefore, item);
        const bool isOn = page.active(FAfter, item);
        // The switch has its own line because it is not among the page's fields; the field
        // differences follow it.
        if (wasOn != isOn)
            FLines << prefix(page.caption, name, QString()) + onOff(wasOn) + kArrow + onOff(isOn);
        if (isOn) {
            for (const ConfigField& field : page.fields)
                changed(page.caption, field, item, name);
            return;
        }
        // The row is off on both sides and a file carries no data for such a row, so any
        // difference would be meaningless.
        if (!wasOn && FBeforeIsFile)
            return;
        // A switched-off row is neither shown nor saved: its old values go without a trace.
        QStringList lost;
        // Only the values of the side before are listed, as they are what disappears. A changed
        // password is left out, so its text cannot appear here.
        for (const ConfigField& field : page.fields)
            if (!field.sameIn(FBefore, FAfter, item) && field.kind != ConfigField::Kind::Password)
                lost << field.title + QLatin1Char(' ') + field.shown(FBefore, item);
        if (!lost.isEmpty())
            FLines << prefix(page.caption, name, QString()) + QStringLiteral("выключен, будут потеряны ")
                          + lost.join(QStringLiteral(", "));
    }

    const TTerminalConfig& FBefore;
    const TTerminalConfig& FAfter;
    const bool FBeforeIsFile;
    QStringList FLines;
};

} // namespace

QStringList ConfigDifferences::text() const
{
    // Warnings do not count as differences: two empty configurations give both warnings and then
    // "нет различий".
    return warnings + (lines.isEmpty() ? QStringList {QStringLiteral("нет различий")} : lines);
}

namespace ConfigDiff {

TankTables written(const TankTables& tables)
{
    // Starts with default tables and copies only the Modified ones, so a table that was merely
    // read does not show up in the comparison as something to be written.
    TankTables result;
    for (int i = 0; i < TankTables::Count; ++i)
        if (tables[i].Modified)
            result[i] = tables[i];
    return result;
}

// The port devices, the modem, the web settings and the passwords are not looked at, so a
// configuration holding only those still counts as empty.
bool isEmpty(const TTerminalConfig& config)
{
    for (const TFuelRec& fuel : config.fuels)
        if (fuel.active)
            return false;
    for (const TTankRec& tank : config.tanks)
        if (tank.active)
            return false;
    for (const TPumpRec& pump : config.pumps)
        if (pump.active)
            return false;
    return config.azsinfo.organization.length == 0 && config.azsinfo.name.length == 0
           && config.azsinfo.address.length == 0;
}

ConfigDifferences compare(const TTerminalConfig& before, const TankTables& beforeTables, const TTerminalConfig& after,
                          const TankTables& afterTables, const Sides& sides)
{
    ConfigDifferences result;
    // The side after is checked first, so the warning about what is going to be written comes on
    // top.
    if (isEmpty(after))
        result.warnings << QStringLiteral("Конфигурация в %1 пуста").arg(sides.after);
    if (isEmpty(before))
        result.warnings << QStringLiteral("Конфигурация в %1 пуста").arg(sides.before);

    DiffBuilder builder(before, after, sides.beforeIsFile);
    for (const ConfigPage& page : ConfigFields::pages())
        builder.page(page);
    // Tables come after all the pages. One that is not Loaded on the side after is skipped even if
    // the side before has it.
    for (int i = 0; i < TankTables::Count; ++i)
        if (afterTables[i].Loaded)
            builder.table(i, beforeTables[i], afterTables[i], sides.before);
    result.lines = builder.lines();
    return result;
}

} // namespace ConfigDiff
