#include "base/SafeFile.h"

#include "base/Failure.h"
#include "base/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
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

// A FIFO waits in open for a reader and in write for it to read, a device may stall: a signal
// must end either. The program's handlers do not restart calls, but Qt's files retry them, so
// the device is written by the system's calls, which give up at the signal. Returns the
// failure's text, or nothing.
QString writeToDevice(const QString& path, const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    QFile device(path);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return SystemError::fromQt(device.errorString());
    try {
        SafeFile::writeAll(device, bytes);
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QString();
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SystemError::text(errno);
    QString failure;
    for (qsizetype written = 0; written < bytes.size() && failure.isEmpty();) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0)
            failure = SystemError::text(errno);
        else
            written += count;
    }
    ::close(fd);
    return failure;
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
            throw Failure(SystemError::fromQt(device.errorString()));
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
        const QString failure = writeToDevice(target, bytes);
        if (!failure.isEmpty())
            throw fail(failure);
        return;
    }

    // Unbuffered, so that each write reaches the system and its failure is seen here: the
    // save file's own commit renames even when the flush of a buffered last write failed.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(SystemError::fromQt(file.errorString()));
    writeAllTo(file);
    if (!file.flush())
        throw fail(SystemError::fromQt(file.errorString()));
    if (!syncToDisk(file))
        throw fail(SystemError::text(errno));
    if (!file.commit())
        throw fail(SystemError::fromQt(file.errorString()));
}

} // namespace SafeFile
