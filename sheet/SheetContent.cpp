/*
 * Turns a configuration and its calibration tables into a list of blocks for a printed sheet: a
 * title, one block per editor page, then one per active tank. The page descriptions drive the
 * middle part, so their fields decide the rows and columns here. Nothing is read from the
 * controller; a table that was not loaded yields a note instead of figures.
 */
#include "sheet/SheetContent.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QLocale>

namespace {

using namespace ConfigTitles;

// The unit a column or field is measured in, where the sheet knows it.
QString withUnit(const QString& title)
{
    // Compares whole titles, so a table column must lose its group prefix before it comes here.
    if (title == Hmin || title == Hmax || title == H0)
        return title + QStringLiteral(", мм");
    if (title == SyncPeriod)
        return title + QStringLiteral(", мин");
    return title;
}

// Texts without the editor's quotes: on paper the column shows where a text ends.
QString value(const ConfigField& field, const TTerminalConfig& config, int item)
{
    if (field.kind == ConfigField::Kind::Text)
        return ConfigFields::printable(field.text(config, item));
    return field.shown(config, item);
}

SheetBlock fieldsBlock(const ConfigPage& page, const TTerminalConfig& config)
{
    SheetBlock block;
    block.kind = SheetBlock::Kind::Fields;
    block.text = page.caption;
    // The tab separates title from value within a line. Item 0 is passed because such a page has
    // no rows to choose from.
    for (const ConfigField& field : page.fields)
        block.lines << withUnit(field.title) + QLatin1Char('\t') + value(field, config, 0);
    return block;
}

SheetBlock tableBlock(const ConfigPage& page, const TTerminalConfig& config)
{
    SheetBlock block;
    block.kind = SheetBlock::Kind::Table;
    block.text = page.caption;
    block.headers << QStringLiteral("№");
    // The empty entry above the row name column keeps both header lists the same length.
    block.upperHeaders << QString();
    for (const ConfigField& field : page.fields) {
        // The grid's two-level titles: the upper one spans the columns below it.
        QString upper;
        // Requiring the space after the group name keeps a title that merely begins with the same
        // letters out of the group.
        for (const QString& group : {Gauge, Controller, Nozzles})
            if (field.title.startsWith(group + QLatin1Char(' ')))
                upper = group;
        block.upperHeaders << upper;
        // The extra 1 skips the space after the group name.
        block.headers << withUnit(upper.isEmpty() ? field.title : field.title.mid(upper.size() + 1));
    }
    for (int item = 0; item < page.rows; ++item) {
        // Inactive items are left out, but the others keep the name of their own index, so the
        // printed numbering may have gaps.
        if (!page.active(config, item))
            continue;
        QStringList row {page.rowName(item)};
        for (const ConfigField& field : page.fields)
            row << value(field, config, item);
        block.rows << row;
    }
    if (block.rows.isEmpty())
        block.lines << QStringLiteral("Нет активных");
    return block;
}

SheetBlock calibrationBlock(const TTerminalConfig& config, const TTankTable& table, int index)
{
    SheetBlock block;
    block.kind = SheetBlock::Kind::Calibration;
    block.text = QStringLiteral("%1: Градуировочная таблица").arg(tankName(index));
    block.headers << QStringLiteral("Уровень, мм") << QStringLiteral("Объём, л");
    // An unloaded table holds only zeros, which on paper would look like measured volumes, so it
    // ends here with a note.
    if (!table.Loaded) {
        block.lines << QStringLiteral("Таблица не считана из контроллера.");
        return block;
    }
    // The points up to the tank's Hmax; a tank taller than the table has all of them.
    const int hmax = config.tanks[index].hmax;
    // The division rounds down: hmax 2505 gives point 250, level 2500. An hmax of 5000 is held to
    // point 399, level 3990, and a negative one to point 0, so at least one point is shown.
    const int last = qBound(0, hmax / TankTable::LevelStep, TankTable::Points - 1);
    const QLocale locale(QLocale::Russian);
    for (int point = 0; point <= last; ++point) {
        const int level = point * TankTable::LevelStep;
        const qint32 volume = table.Volumes[size_t(point)];
        block.curve << QPointF(level, volume);
        // The curve takes each point, the printed rows only every CalibrationRowStep-th. The last
        // point is added even off that step, so that the rows reach the same top level as the
        // curve.
        if (point % SheetContent::CalibrationRowStep == 0 || point == last)
            block.rows << QStringList {QString::number(level), locale.toString(volume)};
    }
    return block;
}

} // namespace

namespace SheetContent {

QList<SheetBlock> build(const TTerminalConfig& config, const TankTables& tables, const QString& source,
                        const QDateTime& printed)
{
    QList<SheetBlock> blocks;
    SheetBlock title;
    title.kind = SheetBlock::Kind::Title;
    // Made printable before the emptiness test, so the test judges the text that would appear in
    // the title.
    const QString station = ConfigFields::printable(TTerminalConfig::GetShortString(config.azsinfo.name));
    title.text =
        station.isEmpty() ? QStringLiteral("Конфигурация АЗС") : QStringLiteral("Конфигурация АЗС: %1").arg(station);
    title.lines << QStringLiteral("Источник: %1").arg(source)
                << QStringLiteral("Дата: %1").arg(printed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    blocks << title;

    // The editor's pages in the order of its tree.
    for (const ConfigPage& page : ConfigFields::pages())
        blocks << (page.rows > 0 ? tableBlock(page, config) : fieldsBlock(page, config));

    // One index serves both arrays because TankTables::Count is the configuration's tank count.
    for (int i = 0; i < TankTables::Count; ++i)
        if (config.tanks[i].active)
            blocks << calibrationBlock(config, tables[i], i);
    return blocks;
}

} // namespace SheetContent
