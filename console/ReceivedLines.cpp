/*
 * Decodes each chunk with a decoder kept between calls, then splits the text into pieces of log
 * lines.
 */
#include "console/ReceivedLines.h"

#include "terminal/LineConstants.h"

QStringList ReceivedLines::pieces(const QByteArray& chunk)
{
    const QString text = FDecoder.decode(chunk);
    return splitText(text);
}

QStringList ReceivedLines::splitText(QStringView text)
{
    QStringList pieces {QString()};
    QString* current = &pieces.last();
    for (const QChar c : text) {
        if (c == QLatin1Char(Line::CR))
            continue;
        if (c == QLatin1Char(Line::LF)) {
            pieces.append(QString());
            // Appending may move the list's strings, so the pointer is taken again.
            current = &pieces.last();
            continue;
        }
        current->append(c);
    }
    return pieces;
}
