/*
 * Maps stored keys to the texts shown for them, and builds the fixed lists that use this mapping.
 * Keys are decimal strings, so a number from a record and a string from an editor find the same
 * entry. displayText() relies on indexOfValue() and falls back to the raw value, which keeps an
 * unexpected setting visible.
 */
#include "config/ChoiceList.h"

QStringList ChoiceList::keys() const
{
    QStringList result;
    for (const Entry& entry : FEntries)
        result.append(entry.key);
    return result;
}

QStringList ChoiceList::texts() const
{
    QStringList result;
    for (const Entry& entry : FEntries)
        result.append(entry.text);
    return result;
}

int ChoiceList::indexOfValue(const QVariant& value) const
{
    // Without this test a null value would turn into an empty string and could match an entry with
    // an empty key.
    if (!value.isValid() || value.isNull())
        return -1;
    // Both the number 2 and the string "2" become the key "2"; the first entry with that key wins.
    const QString key = value.toString();
    for (int i = 0; i < FEntries.size(); ++i) {
        if (FEntries.at(i).key == key)
            return i;
    }
    return -1;
}

QString ChoiceList::displayText(const QVariant& value) const
{
    const int i = indexOfValue(value);
    if (i >= 0)
        return FEntries.at(i).text;
    // A port stored as 7 has no entry and is shown as "7".
    return value.isNull() ? QString() : value.toString();
}

namespace Choices {

ChoiceList onOff()
{
    return {{QStringLiteral("1"), QStringLiteral("вкл")}, {QStringLiteral("0"), QStringLiteral("выкл")}};
}

ChoiceList ports()
{
    return {{QStringLiteral("1"), QStringLiteral("RS232")},
            {QStringLiteral("2"), QStringLiteral("RS485-1")},
            {QStringLiteral("3"), QStringLiteral("RS485-2")},
            {QStringLiteral("4"), QStringLiteral("UART")}};
}

ChoiceList lineSpeeds()
{
    // The key is the speed itself, not a position in the list, so entries can be reordered without
    // changing what is stored.
    ChoiceList list;
    for (const char* speed : {"9600", "14400", "19200", "38400", "56000", "57600", "115200", "128000", "256000"})
        list.add(QString::fromLatin1(speed), QString::fromLatin1(speed));
    return list;
}

ChoiceList parity()
{
    // Stored as 0, 1, 2; shown in the engineer's words.
    return {{QStringLiteral("0"), QStringLiteral("нет")},
            {QStringLiteral("1"), QStringLiteral("нечёт")},
            {QStringLiteral("2"), QStringLiteral("чёт")}};
}

ChoiceList stopBits()
{
    // Key and text differ by one: a stored 0 is shown as "1" and a stored 1 as "2".
    return {{QStringLiteral("0"), QStringLiteral("1")}, {QStringLiteral("1"), QStringLiteral("2")}};
}

ChoiceList levelGaugeTypes()
{
    return {{QStringLiteral("0"), QStringLiteral("-")},
            {QStringLiteral("1"), QStringLiteral("Start Italiano")},
            {QStringLiteral("2"), QStringLiteral("Гамма")},
            {QStringLiteral("3"), QStringLiteral("Сенсор")}};
}

ChoiceList pumpControllerTypes()
{
    return {{QStringLiteral("0"), QStringLiteral("-")}, {QStringLiteral("1"), QStringLiteral("Slavutich")}};
}

} // namespace Choices
