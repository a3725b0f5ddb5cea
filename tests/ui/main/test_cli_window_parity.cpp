// tolv-conf-cli and the window do the same to the controller: the same station, read and
// saved or loaded and written by each, leaves the same commands in the simulator's log and
// the same file.
#include "sim/ControllerSimulator.h"
#include "tests/support/CliRunner.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatedStation.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"

#include <QTemporaryDir>
#include <QTest>

class TestCliWindowParity : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<SimulatedLine> FLine;
    std::unique_ptr<TestWindow> FWindow;

    void trigger(const char* actionName)
    {
        UserInput::trigger(FWindow.get(), QLatin1String(actionName));
        QVERIFY2(FWindow->prompts().shown.isEmpty(), qPrintable(FWindow->prompts().shown.join(QLatin1Char('\n'))));
    }

    QStringList cliLine() const
    {
        return {QStringLiteral("--device"), FLine->device(), QStringLiteral("--timeout"),
                QString::number(SimulatedLine::kTestTimeoutMs)};
    }

    // After the program is done with the line: the window holds the port from its start.
    void openWindow()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        writeWindowSettings(settings, FLine->device());
        FWindow = std::make_unique<TestWindow>(settings);
        FLine->simulator().clearCommands();
    }

private slots:
    void init() { FLine = std::make_unique<SimulatedLine>(); }

    void cleanup()
    {
        FWindow.reset();
        FLine.reset();
    }

    void readAndSave()
    {
        const QString cliFile = FDir.filePath(QStringLiteral("cli.cfg"));
        QCOMPARE(CliRunner::run(QStringList {QStringLiteral("read"), QStringLiteral("-o"), cliFile} + cliLine()).status,
                 0);
        const QList<QByteArray> cli = FLine->commandsSent();

        openWindow();
        FWindow->prompts().chosenFile = FDir.filePath(QStringLiteral("window.cfg"));
        trigger("acIcRead");
        trigger("acWriteToFile");

        QCOMPARE(FLine->commandsSent(), cli);
        QCOMPARE(readFile(FWindow->prompts().chosenFile), readFile(cliFile));
        // The image, then one table per active tank (four in the seed).
        QCOMPARE(cli.size(), 5);
    }

    void loadAndWrite()
    {
        const QString file = FDir.filePath(QStringLiteral("to-write.cfg"));
        QCOMPARE(CliRunner::run(QStringList {QStringLiteral("read"), QStringLiteral("-o"), file} + cliLine()).status,
                 0);

        // Each writes over the same station: what the write sends depends on what it holds.
        ControllerSimulator& simulator = FLine->simulator();
        const QByteArray image = simulator.file("config");
        const QByteArray tables = simulator.file("tanks.tbl");
        simulator.clearCommands();
        QCOMPARE(CliRunner::run(QStringList {QStringLiteral("write"), file} + cliLine()).status, 0);
        const QList<QByteArray> cli = FLine->commandsSent();
        simulator.setFile("config", image);
        simulator.setFile("tanks.tbl", tables);

        openWindow();
        FWindow->prompts().chosenFile = file;
        trigger("acLoadFromFile");
        trigger("acIcWrite");
        QCOMPARE(FLine->commandsSent(), cli);

        // What the write overwrites is read first: the image and the file's four tables. Then
        // the image and its read-back, "reload"; the file's tables agree with the controller's up
        // to each hmax (it has no points above), so none is written.
        constexpr int reads = 5;
        QCOMPARE(cli.at(0), QByteArray("rdfile config 0 0"));
        QCOMPARE(startingWith(cli.mid(0, reads), "rdfile tanks.tbl ").size(), 4);
        QCOMPARE(startingWith(cli, "wrfile config ").size(), 29);
        QCOMPARE(cli.at(reads + 29), QByteArray("rdfile config 0 0"));
        QCOMPARE(cli.at(reads + 30), QByteArray("reload"));
        QCOMPARE(startingWith(cli, "wrfile tanks.tbl ").size(), 0);
        QCOMPARE(cli.size(), reads + 31);
    }
};

QTEST_MAIN(TestCliWindowParity)
#include "test_cli_window_parity.moc"
