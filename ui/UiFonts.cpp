/*
 * Pairs each font family with a style hint that steers Qt's choice when that family is missing.
 */
#include "UiFonts.h"

namespace {
constexpr int kPointSize = 8;
}

QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"), kPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont logFont()
{
    QFont font(QStringLiteral("Courier New"), kPointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}
