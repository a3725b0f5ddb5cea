#pragma once
// The terminal log as a text file: its lines as shown, in Windows-1251, each ended with CR LF,
// as Windows editors read them. No widgets, so the bytes are testable alone.

#include <QByteArray>
#include <QString>
#include <QStringList>

// A line of the log after the time of day it began ("10:15:03.120  text"); a line without a
// time (an empty one) stays as it is.
QString timedLogLine(const QString& text, int msecsSinceStartOfDay);

// The log's last line is the open line received text goes on; left empty, it is not a line
// of the file.
QByteArray logFileBytes(const QStringList& lines);

// Replaces the file whole or leaves it as it was. Raises Failure with the reason.
void writeLogFile(const QString& path, const QByteArray& bytes);
