#pragma once
// The configuration record seen as bytes, and an image whose neighbouring records never look
// alike: byte k holds (k * 7 + 3) mod 256.

#include "record/TTerminalConfig.h"

#include <QByteArray>

inline QByteArray recordBytes(const TTerminalConfig& config)
{
    return QByteArray(reinterpret_cast<const char*>(&config), sizeof config);
}

inline QByteArray patternImage(int size)
{
    QByteArray image(size, '\0');
    for (int k = 0; k < size; ++k)
        image[k] = char((k * 7 + 3) & 0xFF);
    return image;
}
