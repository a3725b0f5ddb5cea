#pragma once
// A TCP relay on 127.0.0.1 that holds every chunk for half the added round trip in each
// direction, in a thread of its own so that a terminal blocked in a write does not hold it.

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

class DelayProxy : public QThread {
public:
    DelayProxy(quint16 target, int roundTripMs)
        : FTarget(target)
        , FHalfMs(roundTripMs / 2)
    {
        start();
        FReady.acquire();
    }
    ~DelayProxy() override
    {
        quit();
        wait();
    }

    quint16 port() const { return FPort; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        FPort = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            QTcpSocket* client = server.nextPendingConnection();
            auto* upstream = new QTcpSocket(client);
            upstream->connectToHost(QHostAddress::LocalHost, FTarget);
            relay(client, upstream);
            relay(upstream, client);
        });
        FReady.release();
        exec();
    }

private:
    void relay(QTcpSocket* from, QTcpSocket* to)
    {
        QObject::connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
            const QByteArray chunk = from->readAll();
            // Equal precise intervals fire in the order they were started: the bytes keep theirs.
            QTimer::singleShot(FHalfMs, Qt::PreciseTimer, to, [to, chunk] { to->write(chunk); });
        });
        QObject::connect(from, &QTcpSocket::disconnected, to, [this, to] {
            QTimer::singleShot(FHalfMs, Qt::PreciseTimer, to, [to] { to->disconnectFromHost(); });
        });
    }

    quint16 FTarget;
    int FHalfMs;
    quint16 FPort = 0;
    QSemaphore FReady;
};
