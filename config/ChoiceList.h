#pragma once
// A list of keys and the texts shown for them: a choice stores the key and shows the text.

#include <QList>
#include <QString>
#include <QVariant>

class ChoiceList {
public:
    struct Entry {
        QString key;
        QString text;
    };

    ChoiceList() = default;
    ChoiceList(std::initializer_list<Entry> entries)
        : FEntries(entries)
    {
    }

    void add(const QString& key, const QString& text) { FEntries.append({key, text}); }

    int size() const { return int(FEntries.size()); }
    const Entry& at(int i) const { return FEntries.at(i); }
    QStringList keys() const;
    QStringList texts() const;

    // Position of the entry whose key equals the value written in decimal; -1 when none
    // (also for an empty value).
    int indexOfValue(const QVariant& value) const;
    // The text for the value's key, or the value itself when no key matches.
    QString displayText(const QVariant& value) const;

private:
    QList<Entry> FEntries;
};

// The fixed lists of the editor.
namespace Choices {
ChoiceList onOff();
ChoiceList ports();
ChoiceList lineSpeeds();
ChoiceList parity();
ChoiceList stopBits();
ChoiceList levelGaugeTypes();
ChoiceList pumpControllerTypes();
} // namespace Choices
