/*
 * Turns the log's lines into the bytes of a text file and saves them. The encoding picked by the
 * dialog's filter decides both the character set and the line ending.
 */
#include "console/LogFile.h"

#include "base/SafeFile.h"
#include "base/WindowsText.h"
#include "terminal/LineConstants.h"

#include <QTime>

QString timedLogLine(const QString& text, int msecsSinceStartOfDay)
{
    if (msecsSinceStartOfDay < 0)
        return text;
    // For example, 36903120 ms gives "10:15:03.120".
    return QTime::fromMSecsSinceStartOfDay(msecsSinceStartOfDay).toString(QStringLiteral("HH:mm:ss.zzz"))
           + QStringLiteral("  ") + text;
}

QStringList logFileFilters()
{
    return {QStringLiteral("Текст UTF-8, строки LF (*.txt *.log)"),
            QStringLiteral("Текст Windows-1251, строки CR LF (*.txt *.log)")};
}

LogEncoding logEncodingOfFilter(const QString& filter)
{
    // Matches the whole text of the second filter, so the list's order matters; any other string,
    // even an empty one, means UTF-8.
    return filter == logFileFilters().at(1) ? LogEncoding::Windows1251 : LogEncoding::Utf8;
}

QByteArray logFileBytes(const QStringList& lines, LogEncoding encoding)
{
    QByteArray bytes;
    // Only one trailing empty line is dropped: "a", "", "" still writes "a" and a blank line.
    const qsizetype count = !lines.isEmpty() && lines.last().isEmpty() ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (encoding == LogEncoding::Utf8) {
            bytes.append(lines.at(i).toUtf8());
        } else {
            bytes.append(toWindows1251(lines.at(i)));
            bytes.append(Line::CR);
        }
        bytes.append(Line::LF);
    }
    return bytes;
}

void writeLogFile(const QString& path, const QByteArray& bytes)
{
    SafeFile::replace(path, bytes, QStringLiteral("Не удалось сохранить журнал в файл %1"));
}
