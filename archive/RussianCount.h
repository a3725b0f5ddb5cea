#pragma once
// "1 изменение", "3 изменения", "11 изменений": the word a Russian number takes.

#include <QString>

inline QString russianCount(int count, const QString& one, const QString& few, const QString& many)
{
    const int tens = count % 100 / 10;
    const int ones = count % 10;
    const QString& word = tens == 1 || ones == 0 || ones >= 5 ? many : ones == 1 ? one : few;
    return QStringLiteral("%1 %2").arg(count).arg(word);
}
