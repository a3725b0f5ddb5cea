/*
 * Encodes log lines as Windows-1251 with CR LF endings and saves such bytes through QSaveFile, so
 * an existing file is replaced only once the whole content is written.
 */
#include "LogFile.h"

#include "Failure.h"
#include "LineConstants.h"
#include "WindowsText.h"

#include <QDir>
#include <QSaveFile>

QByteArray logFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    // One empty last entry is dropped: "a", "" gives one line.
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Failure(QStringLiteral("Не удалось сохранить журнал в файл %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
