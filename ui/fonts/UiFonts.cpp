/*
 * Resolves the window and log fonts, with logFont going through fixedPitchFont, which tries the
 * family asked for, then monospace, then the installed families in turn.
 */
#include "ui/fonts/UiFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {
constexpr int kPointSize = 8;

// QFontInfo describes the font actually matched, whereas QFont would only echo the fixed-pitch
// request set on it.
bool isFixedPitch(const QFont& font)
{
    return QFontInfo(font).fixedPitch();
}
} // namespace

QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"), kPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont logFont()
{
    QFont font = fixedPitchFont(QStringLiteral("Courier New"));
    font.setPointSize(kPointSize);
    return font;
}

QFont fixedPitchFont(const QString& family)
{
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The database is asked first because Qt would silently substitute another font for a missing
    // family.
    if (QFontDatabase::families().contains(family) && isFixedPitch(font))
        return font;
    // The system font for fixed text may be proportional where the desktop names none.
    font.setFamilies({QStringLiteral("monospace")});
    if (isFixedPitch(font))
        return font;
    for (const QString& candidate : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(candidate)) {
            font.setFamilies({candidate});
            if (isFixedPitch(font))
                return font;
        }
    }
    return font;
}
