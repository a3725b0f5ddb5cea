#pragma once
// The terminal log as a text file: its lines as shown, in UTF-8 with LF as Linux editors read
// them, or in Windows-1251 with CR LF as Windows editors do. No widgets, so the bytes are
// testable alone.

#include <QByteArray>
#include <QString>
#include <QStringList>

// A line of the log after the time of day it began ("10:15:03.120  text"); a line without a
// time (an empty one) stays as it is.
QString timedLogLine(const QString& text, int msecsSinceStartOfDay);

enum class LogEncoding { Utf8, Windows1251 };

// What the user's own system reads without asking: UTF-8, Windows-1251 on Windows.
constexpr LogEncoding NativeLogEncoding =
#ifdef Q_OS_WIN
    LogEncoding::Windows1251;
#else
    LogEncoding::Utf8;
#endif

// The file dialog's list of kinds, in LogEncoding's order, and the kind for an encoding.
QStringList logFileFilters();
LogEncoding logEncodingOfFilter(const QString& filter);

// The log's last line is the open line received text goes on; left empty, it is not a line
// of the file.
QByteArray logFileBytes(const QStringList& lines, LogEncoding encoding = LogEncoding::Windows1251);

// Replaces the file whole or leaves it as it was. Raises Failure with the reason.
void writeLogFile(const QString& path, const QByteArray& bytes);
