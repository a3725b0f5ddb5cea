// The demo controller: a paced simulator whose files live in a state folder of the user's,
// held by one program at a time, and put back to the seeded station on reset.

#include "sim/DemoController.h"
#include "sim/SimConstants.h"
#include "sim/StationSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An absent file comes back as "<missing>", so a comparison tells it from an empty one.
QByteArray fileIn(const QString& dir, const char* name)
{
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the whole file. The folder must already exist, so callers run mkpath() first; a failed
// or short write aborts the test program.
void putFile(const QString& dir, const char* name, const QByteArray& bytes)
{
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
}

} // namespace

class TestDemoController : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    // Lies below FHome, which lives as long as the test object. cleanup() deletes just this
    // folder, so each test begins without one and start() has to create it.
    QString FState;

private slots:
    void init() { FState = FHome.filePath(QStringLiteral("share/demo")); }
    void cleanup() { QDir(FState).removeRecursively(); }

    void startSeedsTheFolderAndOpensALine()
    {
        DemoController demo(FState);
        QVERIFY(demo.devicePath().isEmpty());
        const QString device = demo.start();
        QVERIFY(QFileInfo::exists(device));
        // A repeated start() gives back the line already open instead of making another.
        QCOMPARE(demo.start(), device);
        QCOMPARE(demo.devicePath(), device);
        QCOMPARE(fileIn(FState, Sim::ConfigFile), StationSeed::configImage());
    }

    void oneProgramAtATime()
    {
        // Held by pointer so that destroying this controller can release the folder in the middle
        // of the test.
        auto first = std::make_unique<DemoController>(FState);
        first->start();
        DemoController second(FState);
        try {
            second.start();
            QFAIL("a second demo controller started on the same folder");
        } catch (const std::runtime_error& failure) {
            const QString text = QString::fromUtf8(failure.what());
            QVERIFY2(text.startsWith(QStringLiteral("Демо-контроллер: уже открыт другой программой")), failure.what());
            // The message names the holder by process id, which here is this very process, as both
            // controllers live in it.
            QVERIFY2(text.contains(QString::number(QCoreApplication::applicationPid())), failure.what());
        }
        // The refused start leaves no line behind, and the same object can start once the first is
        // gone.
        QVERIFY(second.devicePath().isEmpty());
        first.reset();
        QVERIFY(!second.start().isEmpty());
    }

    void resetPutsTheSeedBack()
    {
        QDir().mkpath(FState);
        QByteArray changed = StationSeed::configImage();
        // One changed byte keeps the size right, so start() accepts the file and keeps the change
        // instead of seeding over it.
        changed[5] = 'X';
        putFile(FState, Sim::ConfigFile, changed);
        putFile(FState, Sim::TankTablesFile, QByteArray(Sim::TankTablesBytes, '\1'));
        DemoController demo(FState);
        demo.start();
        QCOMPARE(fileIn(FState, Sim::ConfigFile), changed);

        demo.reset();
        QCOMPARE(fileIn(FState, Sim::ConfigFile), StationSeed::configImage());
        QCOMPARE(fileIn(FState, Sim::TankTablesFile), StationSeed::tankTables(StationSeed::configImage()));
        // A line must be open after the reset as well.
        QVERIFY(QFileInfo::exists(demo.devicePath()));
    }

    void stateFileOfAnotherSizeIsReported_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("configuration cut to 100 bytes") << QByteArray(Sim::ConfigFile) << 100;
        QTest::newRow("empty configuration") << QByteArray(Sim::ConfigFile) << 0;
        // One byte over is enough: the size has to match exactly, not just reach a minimum.
        QTest::newRow("tables one byte too long") << QByteArray(Sim::TankTablesFile) << Sim::TankTablesBytes + 1;
    }

    void stateFileOfAnotherSizeIsReported()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, size);
        QDir().mkpath(FState);
        putFile(FState, name.constData(), QByteArray(size, '\1'));
        // The size named in the message depends on which of the two files the row damages.
        const int expected = name == Sim::ConfigFile ? Sim::ConfigImageBytes : Sim::TankTablesBytes;
        DemoController demo(FState);
        try {
            demo.start();
            QFAIL("a damaged state file was served");
        } catch (const std::runtime_error& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Демо-контроллер: файл %1 повреждён: %2 байт вместо %3. \"Сбросить "
                                    "демо-контроллер\" вернёт станцию-пример")
                         .arg(QDir::toNativeSeparators(FState + QLatin1Char('/') + QLatin1String(name)))
                         .arg(size)
                         .arg(expected));
        }
        // The reset the message offers mends it.
        demo.reset();
        // The reset has worked although start() failed just before, so it does not depend on a
        // running simulator.
        QVERIFY(!demo.start().isEmpty());
        QCOMPARE(fileIn(FState, Sim::ConfigFile), StationSeed::configImage());
    }
};

QTEST_GUILESS_MAIN(TestDemoController)
#include "test_democontroller.moc"
