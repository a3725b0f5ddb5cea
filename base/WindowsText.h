#pragma once
// The controller's texts, its files and the log are Windows-1251 bytes.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

inline QString fromWindows1251(const QByteArray& bytes)
{
    return QStringDecoder("windows-1251").decode(bytes);
}

inline QByteArray toWindows1251(const QString& text)
{
    return QStringEncoder("windows-1251").encode(text);
}
