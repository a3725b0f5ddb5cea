#include "cli/ConfigReport.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"

#include <QHash>
#include <QStringList>

namespace {

using namespace ConfigTitles;

// The report's shorter words for the grids' titles; a field without one keeps the editor's title,
// so that a field added to the pages is shown without a word here.
QString word(const QString& title)
{
    static const QHash<QString, QString> words = {
        {Code, QStringLiteral("код")},        {Fuel, QStringLiteral("топливо")},
        {Gauge, QStringLiteral("уровнемер")}, {Controller, QStringLiteral("контроллер")},
        {Port, QStringLiteral("порт")},       {Address, QStringLiteral("адрес")},
    };
    return words.value(title, title);
}

// A grid's device whose type is 0 is absent, and its other columns mean nothing.
QString absent(const QString& group)
{
    static const QHash<QString, QString> words = {
        {Gauge, QStringLiteral("без уровнемера")},
        {Controller, QStringLiteral("без контроллера")},
    };
    return words.value(group, QStringLiteral("без ") + word(group));
}

// What a choice chooses, for a value its list lacks; empty where the value itself says enough
// (an unusual line speed).
QString lacking(const QString& title)
{
    static const QHash<QString, QString> words = {
        {Port, QStringLiteral("порта")},
        {Type, QStringLiteral("типа")},
        {ConfigTitles::Parity, QStringLiteral("значения")},
        {StopBits, QStringLiteral("значения")},
    };
    return words.value(title);
}

QString unit(const QString& title)
{
    return title == SyncPeriod ? QLatin1Char(' ') + Minutes : QString();
}

// "Уровнемер Порт" is the column "Порт" under the upper title "Уровнемер".
struct Title {
    QString upper;
    QString lower;
};

Title split(const QString& title)
{
    for (const QString& upper : {Gauge, Controller, Nozzles})
        if (title.startsWith(upper + QLatin1Char(' ')))
            return {upper, title.mid(upper.size() + 1)};
    return {QString(), title};
}

// The value as the editor shows it; a choice the list lacks as it is, said so.
QString valueText(const ConfigField& field, const TTerminalConfig& config, int item, const QString& lower)
{
    const qint64 number = field.number ? field.number(config, item) : 0;
    if (field.kind == ConfigField::Kind::Choice && field.choices.indexOfValue(number) < 0 && !lacking(lower).isEmpty())
        return QStringLiteral("%1 (нет такого %2)").arg(number).arg(lacking(lower));
    return field.shown(config, item);
}

// "  Порт:   UART", the labels of one page in a column as wide as its longest.
void addSettings(QStringList& out, const ConfigPage& page, const TTerminalConfig& config)
{
    out << page.caption;
    qsizetype width = 0;
    for (const ConfigField& field : page.fields)
        width = qMax(width, field.title.size() + 2);
    for (const ConfigField& field : page.fields)
        out << QStringLiteral("  ") + (field.title + QLatin1Char(':')).leftJustified(width)
                   + valueText(field, config, 0, field.title) + unit(field.title);
}

// One line per active row: " 1. топливо АИ-92, Hmin 100; уровнемер Гамма, порт RS485-1",
// the row's name first, each device of an upper title after a ";"; nozzles on lines of their own.
void addGrid(QStringList& out, const ConfigPage& page, const TTerminalConfig& config)
{
    out << page.caption + QStringLiteral(" (активные)");
    const int numberWidth = int(QString::number(page.rows).size());
    int count = 0;
    for (int item = 0; item < page.rows; ++item) {
        if (!page.active(config, item))
            continue;
        ++count;
        QStringList groups {QString()};
        QStringList nozzles;
        QString name;
        QString group;
        bool groupAbsent = false;
        for (const ConfigField& field : page.fields) {
            const Title title = split(field.title);
            const QString value = valueText(field, config, item, title.lower);
            if (title.upper == Nozzles) {
                nozzles << QStringLiteral("     пистолет %1 -> резервуар %2").arg(title.lower, value);
                continue;
            }
            if (field.title == Name) {
                name = value;
                continue;
            }
            QString phrase = word(title.lower) + QLatin1Char(' ') + value;
            if (title.upper != group) {
                group = title.upper;
                groupAbsent = title.lower == Type && field.number(config, item) == 0;
                if (groups.last().isEmpty())
                    groups.removeLast();
                if (title.lower == Type)
                    phrase = groupAbsent ? absent(group) : word(group) + QLatin1Char(' ') + value;
                groups << phrase;
                continue;
            }
            if (!groupAbsent)
                groups.last() += (groups.last().isEmpty() ? QString() : QStringLiteral(", ")) + phrase;
        }
        if (!name.isEmpty())
            groups.first().prepend(groups.first().isEmpty() ? name : name + QStringLiteral(", "));
        out << QStringLiteral("  %1. ").arg(item + 1, numberWidth) + groups.join(QStringLiteral("; "));
        out << nozzles;
    }
    if (count == 0)
        out << QStringLiteral("  нет");
}

} // namespace

QString ConfigReport::text(const TTerminalConfig& config)
{
    QStringList out;
    for (const ConfigPage& page : ConfigFields::pages()) {
        if (!out.isEmpty())
            out << QString();
        if (page.rows > 0)
            addGrid(out, page, config);
        else
            addSettings(out, page, config);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
