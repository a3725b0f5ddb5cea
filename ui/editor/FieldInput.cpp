/*
 * Restricts line edits with validators that judge the whole text at each change, so a wrong key is
 * refused at once and not when the field is left. A refusal makes the line edit emit
 * inputRejected, which is turned into a tooltip naming the limits.
 */
#include "ui/editor/FieldInput.h"

#include "base/WindowsText.h"

#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace {

class WholeNumberValidator : public QValidator {
public:
    WholeNumberValidator(qint64 minimum, qint64 maximum, QObject* parent)
        : QValidator(parent)
        , FMinimum(minimum)
        , FMaximum(maximum)
    {
    }

    State validate(QString& input, int&) const override
    {
        // Empty is no value, which a field may hold.
        if (input.isEmpty())
            return Acceptable;
        // A lone minus is the start of a number, so it passes as unfinished, but only if the range
        // reaches below zero.
        if (input == QLatin1String("-"))
            return FMinimum < 0 ? Intermediate : Invalid;
        for (qsizetype i = input.startsWith(QLatin1Char('-')) ? 1 : 0; i < input.size(); ++i) {
            // isDigit also accepts the digits of other scripts; the comparison with '9' leaves the
            // ASCII ones.
            if (!input.at(i).isDigit() || input.at(i).unicode() > '9')
                return Invalid;
        }
        bool ok = false;
        const qint64 value = input.toLongLong(&ok);
        // With 0 to 255, "25" may grow to "255" but not to "256". A range must therefore also
        // contain the shorter beginnings of its numbers, or they could not be typed. A number too
        // long for qint64 clears ok and is refused too.
        return ok && value >= FMinimum && value <= FMaximum ? Acceptable : Invalid;
    }

private:
    qint64 FMinimum;
    qint64 FMaximum;
};

class Windows1251Validator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        // Text passes if it comes back unchanged from the code page.
        return fromWindows1251(toWindows1251(input)) == input ? Acceptable : Invalid;
    }
};

void hintOnRefusal(QLineEdit* edit, const QString& hint)
{
    QObject::connect(edit, &QLineEdit::inputRejected, edit,
                     [edit, hint] { QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), hint, edit); });
}

} // namespace

void limitToWholeNumbers(QLineEdit* edit, qint64 minimum, qint64 maximum)
{
    edit->setValidator(new WholeNumberValidator(minimum, maximum, edit));
    hintOnRefusal(edit, QStringLiteral("Целое число от %1 до %2").arg(minimum).arg(maximum));
}

void limitToWindows1251(QLineEdit* edit, int capacity)
{
    edit->setValidator(new Windows1251Validator(edit));
    QString hint = QStringLiteral("Только знаки кодировки Windows-1251 (русские и латинские буквы, цифры, знаки)");
    if (capacity > 0) {
        // Windows-1251 takes one byte per character, so a limit in characters equals the capacity
        // in bytes.
        edit->setMaxLength(capacity);
        hint = QStringLiteral("Не более %1 знаков. ").arg(capacity) + hint;
    }
    hintOnRefusal(edit, hint);
}
