// The tolv-sim program as a person or a script starts it.

#include "tests/sim/SlavePort.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the simulator as a child process and judges it from outside, by its output, its exit code
// and the files it leaves. The serving test follows one run in order: the device path on the first
// output line, commands sent through the link, the hang-up, then termination and removal of the
// link. The other two tests cover runs that must end by themselves. Each slot starts its own
// process, so they share no state.
class TestTolvSim : public QObject {
    Q_OBJECT

private slots:
    void servesUntilTerminated()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyAZS"));
        QProcess sim;
        sim.start(QStringLiteral(TOLV_SIM_PROGRAM),
                  {QStringLiteral("--state"), dir.filePath(QStringLiteral("state")), QStringLiteral("--link"), link,
                   QStringLiteral("--log"), QStringLiteral("--hang-up-after"), QStringLiteral("2")});
        QVERIFY(sim.waitForStarted(2000));
        QVERIFY(sim.waitForReadyRead(2000));
        // Taking the first line here matters later: what is left in the output is compared whole
        // with the command log at the end.
        const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(device.startsWith(QStringLiteral("/dev/")));
        QCOMPARE(QFileInfo(link).symLinkTarget(), device);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("state/config"))));

        SlavePort port(link);
        port.send("reload\r");
        QCOMPARE(port.readReply(), QByteArray("reload\r\r\n>"));
        port.send("rdfile config 40 8\r");
        QCOMPARE(port.readReply(), QByteArray("rdfile config 40 8\r\r\n07C0C7D120B93132\r\n>"));
        // The limit of 2 counts commands: reload and rdfile use it up, so the line drops after the
        // second reply.
        QVERIFY(port.waitForHangUp(1500));

        sim.terminate();
        QVERIFY(sim.waitForFinished(2000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QCOMPARE(sim.readAll(), QByteArray("reload\nrdfile config 40 8\n"));
        // isSymLink() looks at the link itself; exists() would follow it and be false for a
        // dangling link too.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void rejectsBadNumbers()
    {
        QProcess sim;
        sim.start(QStringLiteral(TOLV_SIM_PROGRAM), {QStringLiteral("--state"), QStringLiteral(""),
                                                     QStringLiteral("--silent-after"), QStringLiteral("many")});
        QVERIFY(sim.waitForFinished(2000));
        QCOMPARE(sim.exitCode(), 2);
    }

    // A manual page, as the package installs the program for people to read about.
    void helpIsAManualPage()
    {
        QProcess sim;
        sim.start(QStringLiteral(TOLV_SIM_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(sim.waitForFinished(2000));
        QCOMPARE(sim.exitCode(), 0);
        const QByteArray page = sim.readAllStandardOutput();
        QVERIFY(page.startsWith("TOLV-SIM(1)"));
        for (const char* section : {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n", "\nFILES\n",
                                    "\nEXIT STATUS\n", "\nEXAMPLES\n", "\nSEE ALSO\n"})
            QVERIFY2(page.contains(section), section);
        // The newline and seven spaces tie the match to the start of an indented line, so a
        // mention inside a sentence does not count.
        for (const char* option :
             {"--state", "--link", "--paced", "--chunks", "--seed", "--log", "--no-echo", "--silent-after",
              "--garble-read", "--error-at", "--hang-up-after", "--hang-up-after-bytes"})
            QVERIFY2(page.contains(QByteArray("\n       ") + option), option);
    }
};

QTEST_GUILESS_MAIN(TestTolvSim)
#include "test_tolvsim.moc"
