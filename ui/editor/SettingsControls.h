#pragma once
// The controls of the settings pages that may hold no value: a choice box that stores keys
// and keeps a value it has no key for, and a whole-number field limited to its record field's range.

#include "config/ChoiceList.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(const ChoiceList& choices, QWidget* parent = nullptr);

    // The chosen key read as a whole number; else the value it was given without a key for.
    std::optional<qint64> value() const;
    // A value that matches no key shows nothing and is kept until the user chooses.
    void setValue(qint64 value);
    void clearValue();

protected:
    // The wheel scrolls the page; a value changes only by a click or a key.
    void wheelEvent(QWheelEvent* event) override;

private:
    ChoiceList FChoices;
    std::optional<qint64> FUnlisted;
};

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    NumberEdit(qint64 minimum, qint64 maximum, QWidget* parent = nullptr);

    // Empty: no value.
    std::optional<qint64> value() const;
    void setValue(qint64 value);
};
