#pragma once
// A file system of a few kilobytes (tmpfs), to see what the program does when the disk fills
// up. Mounting needs root; without it valid() is false and reason() says why.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class SmallFileSystem {
public:
    explicit SmallFileSystem(int kilobytes = 64)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), FDir.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            FReason = QStringLiteral("mount -t tmpfs failed (root needed): ")
                      + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
            return;
        }
        FMounted = true;
    }
    ~SmallFileSystem()
    {
        if (FMounted)
            QProcess::execute(QStringLiteral("umount"), {FDir.path()});
    }

    bool valid() const { return FMounted; }
    const QString& reason() const { return FReason; }
    QString filePath(const QString& name) const { return QDir(FDir.path()).filePath(name); }
    QStringList entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Takes every byte left, so that the next write of a file fails.
    void fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            qFatal("cannot create the filler file: %s", qPrintable(filler.errorString()));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
        while (filler.write("f", 1) == 1) {}
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FReason;
};
