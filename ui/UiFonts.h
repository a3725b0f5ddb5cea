#pragma once
// The fonts of the windows: Tahoma and Courier where the system has them, the nearest
// sans-serif and fixed-pitch fonts elsewhere.

#include <QFont>

QFont windowFont();
QFont logFont();
