#pragma once
// Line edits that take only what their record field can hold: a number in the range of its
// integer type, or text within its byte capacity in Windows-1251. Anything else is refused as
// it is typed, with a hint under the field saying what it takes.

#include <QtGlobal>

class QLineEdit;

void limitToWholeNumbers(QLineEdit* edit, qint64 minimum, qint64 maximum);
// A capacity of 0 sets no length.
void limitToWindows1251(QLineEdit* edit, int capacity);
