#pragma once
// Every file the program writes lands whole or not at all: when a write, the flush or the
// sync fails, the old file stays byte for byte and the failure carries the system's message.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace SafeFile {

// Writes every byte, checking each write; raises Failure with the device's error text.
void writeAll(QIODevice& device, const QByteArray& bytes);

// Replaces the file with bytes through a temporary beside it, committed only after every
// write, the flush and the sync succeeded; through a link, the file it names is replaced
// and the link stays. A device or a pipe (/dev/full, /dev/stdout, a FIFO) is written
// directly; a signal ends a wait in its open or write. Raises Failure "<heading with %1 = the
// path>: <system message>".
void replace(const QString& path, const QByteArray& bytes, const QString& failureHeading);

} // namespace SafeFile
