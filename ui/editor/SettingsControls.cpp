#include "SettingsControls.h"

#include <QRegularExpressionValidator>

ChoiceBox::ChoiceBox(const ChoiceList& choices, QWidget* parent) : QComboBox(parent), FChoices(choices)
{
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

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,10}([.,]\\d{0,2})?")), this));
}

std::optional<double> NumberEdit::value() const
{
    QString digits = text().trimmed();
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void NumberEdit::setValue(qint64 value)
{
    setText(QString::number(value));
}
