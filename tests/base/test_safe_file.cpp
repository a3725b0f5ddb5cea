// Files land whole or not at all: every write checked, the old file byte for byte after a
// failure, and the system's message for a full disk.
#include "base/Failure.h"
#include "base/SafeFile.h"
#include "base/SystemError.h"
#include "tests/support/FailDevice.h"
#include "tests/support/FailureText.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

// replace() receives this with %1 unfilled and puts the path in itself; the expected texts below
// fill it the same way, then add a colon and the system's message.
const QString kHeading = QStringLiteral("Не удалось записать файл \"%1\"");

QString noSpace()
{
    return SystemError::text(ENOSPC);
}

// Letters a to z over and over, so byte 25 is 'z' and byte 26 is 'a' again. Unlike a run of one
// letter, this shows most pieces that are lost or out of place.
QByteArray contentOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

// Checks writeAll() against a device of set capacity and replace() on real paths: a plain file, a
// link, a full disk, devices and a FIFO. failureText() turns a call into its error text, empty on
// success, so outcomes compare as strings. The tests share no state; each makes its own folder or
// disk.
class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void writeAll_data();
    void writeAll();
    void replaceWritesWhole();
    void replaceThroughLinkKeepsLink();
    void fullDiskLeavesOldFile_data();
    void fullDiskLeavesOldFile();
    void deviceWrittenDirectly();
    void fifoWithoutReaderEndsAtASignal();
};

void TestSafeFile::writeAll_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("error");

    QTest::newRow("fits") << 100 << 100 << QString();
    QTest::newRow("full at once") << 0 << 10 << noSpace();
    QTest::newRow("part lands, then full") << 7 << 10 << noSpace();
    // A device with no room is no error when there is nothing to write.
    QTest::newRow("nothing to write") << 0 << 0 << QString();
}

void TestSafeFile::writeAll()
{
    QFETCH(int, capacity);
    QFETCH(int, size);
    QFETCH(QString, error);

    FailDevice device(capacity);
    const QByteArray bytes = contentOf(size);
    QCOMPARE(failureText([&] { SafeFile::writeAll(device, bytes); }), error);
    // With capacity 7 and size 10 exactly "abcdefg" must have landed. left() gives the whole array
    // when the capacity covers it, so one check serves every row.
    QCOMPARE(device.written(), bytes.left(capacity));
}

void TestSafeFile::replaceWritesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.cfg"));
    // Far longer than the new content, so an overwrite in place without truncation would leave a
    // tail.
    writeFile(path, contentOf(5000));
    SafeFile::replace(path, "short", kHeading);
    QCOMPARE(readFile(path), QByteArray("short"));
    // A working file left beside a.cfg would appear as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("a.cfg")});
}

void TestSafeFile::replaceThroughLinkKeepsLink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    writeFile(target, "old");
    QVERIFY(QFile::link(target, link));
    SafeFile::replace(link, "new", kHeading);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // "old" in the target.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("new"));
}

void TestSafeFile::fullDiskLeavesOldFile_data()
{
    QTest::addColumn<int>("size");
    // A small file goes out in the last write only, the one a save file's commit took for done.
    QTest::newRow("smaller than a write buffer") << 100;
    QTest::newRow("many writes") << 100000;
}

void TestSafeFile::fullDiskLeavesOldFile()
{
    QFETCH(int, size);
    SmallFileSystem disk;
    // Not every machine lets a test make a small file system; there the test is skipped with the
    // reason, not failed.
    if (!disk.valid())
        QSKIP(qPrintable(disk.reason()));
    const QString path = disk.filePath(QStringLiteral("station.cfg"));
    const QByteArray old = contentOf(3000);
    // The old file must be in place before fill() takes the remaining room, or this write would be
    // the one to fail.
    writeFile(path, old);
    disk.fill();

    QCOMPARE(failureText([&] { SafeFile::replace(path, contentOf(size), kHeading); }),
             kHeading.arg(path) + QStringLiteral(": ") + noSpace());
    QCOMPARE(readFile(path), old);
    // Only the filler and the old file remain: a failed replacement must remove whatever it had
    // begun.
    QCOMPARE(disk.entries(), (QStringList {QStringLiteral("filler"), QStringLiteral("station.cfg")}));
}

// A device is no file to replace; a full one fails with the system's message.
void TestSafeFile::deviceWrittenDirectly()
{
    // On Linux this device answers every write with ENOSPC, which gives a full disk without making
    // one.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QCOMPARE(failureText([] { SafeFile::replace(QStringLiteral("/dev/full"), "data", kHeading); }),
             kHeading.arg(QStringLiteral("/dev/full")) + QStringLiteral(": ") + noSpace());
    SafeFile::replace(QStringLiteral("/dev/null"), "data", kHeading);
}

// The command line's handlers do not restart calls; a FIFO nobody reads must not hold the
// program past a signal.
void TestSafeFile::fifoWithoutReaderEndsAtASignal()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("out.cfg"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The braces zero sa_flags, so SA_RESTART is off and a blocked call returns EINTR. A handler
    // is needed even if it does nothing: the default action of SIGALRM ends the process.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    sigaction(SIGALRM, &action, &before);
    // Fires once, after 200000 microseconds (0.2 s), with a zero interval. Code that simply
    // retried after EINTR would block again with nothing left to wake it.
    const itimerval once {{0, 0}, {0, 200000}};
    setitimer(ITIMER_REAL, &once, nullptr);
    QElapsedTimer clock;
    clock.start();
    const QString raised = failureText([&] { SafeFile::replace(fifo, "data", kHeading); });
    // Restored before the checks, because a failed QCOMPARE returns from the function at once.
    sigaction(SIGALRM, &before, nullptr);
    QCOMPARE(raised, kHeading.arg(fifo) + QStringLiteral(": ") + SystemError::text(EINTR));
    QVERIFY(clock.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
