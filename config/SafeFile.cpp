#include "SafeFile.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Without this the data may still sit in the system's cache when the rename makes it the file.
bool syncToDisk(QFileDevice& file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

namespace SafeFile {

void writeAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = device.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            throw Failure(device.errorString());
        written += count;
    }
}

void replace(const QString& path, const QByteArray& bytes, const QString& failureHeading)
{
    const auto fail = [&](const QString& reason) {
        return Failure(QStringLiteral("%1: %2").arg(failureHeading.arg(QDir::toNativeSeparators(path)), reason));
    };
    const auto writeAllTo = [&](QIODevice& device) {
        try {
            writeAll(device, bytes);
        } catch (const Failure& failure) {
            throw fail(failure.message());
        }
    };
    const QFileInfo info(path);
    const QString target = info.exists() ? info.canonicalFilePath() : path;
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile device(target);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw fail(device.errorString());
        writeAllTo(device);
        return;
    }

    // Unbuffered, so that each write reaches the system and its failure is seen here: the
    // save file's own commit renames even when the flush of a buffered last write failed.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(file.errorString());
    writeAllTo(file);
    if (!file.flush())
        throw fail(file.errorString());
    if (!syncToDisk(file))
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        throw fail(file.errorString());
}

} // namespace SafeFile
