#pragma once
// The fonts of the windows: Tahoma and Courier where the system has them, the nearest
// sans-serif and fixed-pitch fonts elsewhere.

#include <QFont>

QFont windowFont();
QFont logFont();

// The family if the system has it and it is fixed pitch, else the system's monospace font as
// fontconfig resolves it; checked to be fixed pitch, so columns of numbers line up.
QFont fixedPitchFont(const QString& family);
