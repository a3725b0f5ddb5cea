/*
 * Gives the settings pages two inputs whose value() is an optional whole number, so that "nothing
 * entered" differs from 0. The choice box looks its current index up in its own list and falls
 * back on a kept value that had no key.
 */
#include "ui/editor/SettingsControls.h"

#include "ui/editor/FieldInput.h"

#include <QWheelEvent>

ChoiceBox::ChoiceBox(const ChoiceList& choices, QWidget* parent)
    : QComboBox(parent)
    , FChoices(choices)
{
    // Items go in list order, so a combo index is also a position in FChoices. The box selects its
    // first item by itself; the reset to -1 undoes that.
    addItems(FChoices.texts());
    setCurrentIndex(-1);
    // Only the user's choice drops a kept value; setValue sets the index itself.
    connect(this, &QComboBox::activated, this, [this] { FUnlisted.reset(); });
}

std::optional<qint64> ChoiceBox::value() const
{
    const int chosen = currentIndex();
    if (chosen >= 0 && chosen < FChoices.size()) {
        bool ok = false;
        const qint64 key = FChoices.at(chosen).key.toLongLong(&ok);
        if (ok)
            return key;
    }
    return FUnlisted;
}

void ChoiceBox::setValue(qint64 value)
{
    // With keys 1 and 2, setValue(7) selects nothing, yet value() returns 7.
    const int found = FChoices.indexOfValue(QString::number(value));
    setCurrentIndex(found);
    if (found < 0)
        FUnlisted = value;
    else
        FUnlisted.reset();
}

void ChoiceBox::clearValue()
{
    setCurrentIndex(-1);
    FUnlisted.reset();
}

void ChoiceBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

NumberEdit::NumberEdit(qint64 minimum, qint64 maximum, QWidget* parent)
    : QLineEdit(parent)
{
    limitToWholeNumbers(this, minimum, maximum);
}

std::optional<qint64> NumberEdit::value() const
{
    bool ok = false;
    const qint64 number = text().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void NumberEdit::setValue(qint64 value)
{
    setText(QString::number(value));
}
