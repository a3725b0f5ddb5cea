#include "console/LogFile.h"

#include "base/SafeFile.h"
#include "base/WindowsText.h"
#include "terminal/LineConstants.h"

#include <QTime>

QString timedLogLine(const QString& text, int msecsSinceStartOfDay)
{
    if (msecsSinceStartOfDay < 0)
        return text;
    return QTime::fromMSecsSinceStartOfDay(msecsSinceStartOfDay).toString(QStringLiteral("HH:mm:ss.zzz"))
           + QStringLiteral("  ") + text;
}

QByteArray logFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    const qsizetype count = !lines.isEmpty() && lines.last().isEmpty() ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        bytes.append(toWindows1251(lines.at(i)));
        bytes.append(Line::CR);
        bytes.append(Line::LF);
    }
    return bytes;
}

void writeLogFile(const QString& path, const QByteArray& bytes)
{
    SafeFile::replace(path, bytes, QStringLiteral("Не удалось сохранить журнал в файл %1"));
}
