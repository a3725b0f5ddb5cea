// "tolv_conf --help" prints its usage and ends, where no display can be opened too.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Starts the built program as a child process once for each spelling of the help option, with the
// display variables taken out of its environment, then checks how it ended and what it printed.
class TestProgramHelp : public QObject {
    Q_OBJECT

private slots:
    void helpWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << QStringLiteral("--help");
        QTest::newRow("-h") << QStringLiteral("-h");
    }
    void helpWithoutADisplay()
    {
        QFETCH(QString, option);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a test run that sets it to offscreen would otherwise hand the
        // child a platform that needs no display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOLV_CONF_PATH), {option});
        // Also false when the program could not be started, so a wrong path fails here.
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // The exit code means something only after a normal exit, hence the check before it.
        QCOMPARE(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("--demo")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Конфигуратор контроллера АЗС")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestProgramHelp)
#include "test_program_help.moc"
