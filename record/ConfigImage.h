#pragma once
// The record <-> the controller's 898-byte image "config". TTerminal::ReadConfig and the
// station layer's write are built on these and on the file transfer.

#include "record/TTerminalConfig.h"

#include <QByteArray>

namespace ConfigImage {

inline const QByteArray FileName = QByteArrayLiteral("config");
// Makes the controller take the image just written.
inline const QByteArray ReloadCommand = QByteArrayLiteral("reload");

// ImageSize bytes; the bytes no record uses are zero.
QByteArray fromConfig(const TTerminalConfig& config);

// Copies each record from its offset as far as image reaches; record bytes the image does
// not reach keep their values, and bytes past the image size are ignored.
void toConfig(const QByteArray& image, TTerminalConfig& config);

} // namespace ConfigImage
