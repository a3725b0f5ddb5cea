#pragma once
// ser2net in front of a device, as a child of the test on 127.0.0.1 with a configuration file
// of its own: one connection per port it is given, each on a free TCP port. Ended by its PID.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class Ser2net {
public:
    // How ser2net accepts a connection (the accepter's stack, as ser2net.yaml writes it).
    static QString raw() { return QStringLiteral("tcp"); }
    static QString rfc2217() { return QStringLiteral("telnet(rfc2217),tcp(nodelay=true)"); }
    static QString plainTelnet() { return QStringLiteral("telnet"); }

    // A port no one listens on right now.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    // One connection in front of device on host (127.0.0.1 or ::1); returns its TCP port.
    // Before start().
    quint16 add(const QString& accepter, const QString& device, const QString& host = QStringLiteral("127.0.0.1"))
    {
        const quint16 port = freePort();
        FHosts << host;
        FConfig += QStringLiteral("connection: &c%1\n"
                                  "  accepter: %2,%4,%1\n"
                                  "  connector: serialdev,%3,9600n81,local\n"
                                  "  options:\n"
                                  "    kickolduser: false\n")
                       .arg(port)
                       .arg(accepter, device, host);
        FPorts << port;
        return port;
    }

    // Starts ser2net and waits until every port accepts; false when it did not come up.
    bool start()
    {
        const QString config = FDir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(FConfig.toUtf8()) < 0)
            return false;
        file.close();
        FProcess.setProgram(QStringLiteral("ser2net"));
        FProcess.setArguments({QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                               FDir.filePath(QStringLiteral("ser2net.pid"))});
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
        if (!FProcess.waitForStarted())
            return false;
        for (qsizetype i = 0; i < FPorts.size(); ++i)
            if (!QTest::qWaitFor([this, i] { return accepts(QHostAddress(FHosts.at(i)), FPorts.at(i)); }, 5000))
                return false;
        return true;
    }

    // Ends it at once, as a crashed or unplugged server would: its connections drop.
    void kill()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(FProcess.processId()), SIGKILL);
            FProcess.waitForFinished();
        }
    }

    ~Ser2net()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(FProcess.processId()), SIGTERM);
            if (!FProcess.waitForFinished(3000))
                kill();
        }
    }

    static QString address(const QString& scheme, quint16 port)
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
    }

private:
    static bool accepts(const QHostAddress& host, quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        const bool up = socket.waitForConnected(200);
        socket.abort();
        return up;
    }

    QTemporaryDir FDir;
    QString FConfig;
    QList<quint16> FPorts;
    QStringList FHosts;
    QProcess FProcess;
};
