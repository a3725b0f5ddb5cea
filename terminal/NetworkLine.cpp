/*
 * Opens a TCP connection, optionally negotiates Telnet over it, and passes the controller's bytes
 * on. Opening runs in sequence and pulls its data through readSome, which waits in a local event
 * loop and gathers text in FOpeningText; a step that fails closes the socket and throws. Once the
 * prompt has come, the socket's signals take over: readAvailable emits what arrives and a loss is
 * reported through failed. FTelnet exists only in the rfc2217 mode, and its presence decides in
 * reads and writes alike whether bytes pass through the codec.
 */
#include "terminal/NetworkLine.h"

#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/LineConstants.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A server's own line of text before it closes is shown, but not a screenful of it.
constexpr int ShownTextChars = 200;

// Rounds up, so that a short limit is never shown as zero: 400 ms gives 1, 3000 ms gives 3.
QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}

// Telnet's IAC followed by an option or a subnegotiation: no controller sends that.
bool looksLikeTelnet(const QByteArray& data)
{
    // FF FD counts as Telnet, while FF FF, an escaped data byte, does not. The loop stops one
    // short of the end because it looks at pairs.
    for (qsizetype i = 0; i + 1 < data.size(); ++i)
        if (uchar(data.at(i)) == 0xFF && uchar(data.at(i + 1)) >= 0xFA && uchar(data.at(i + 1)) != 0xFF)
            return true;
    return false;
}

QString socketCause(QTcpSocket* socket)
{
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return QStringLiteral("соединение разорвано сервером");
    return SystemError::fromQt(socket->errorString());
}

} // namespace

NetworkLine::NetworkLine(LineAddress address, int silenceMs, int settleMs, QObject* parent)
    : TerminalLine(parent)
    , FAddress(std::move(address))
    , FSilenceMs(silenceMs)
    , FSettleMs(settleMs)
{
}

NetworkLine::~NetworkLine()
{
    close();
}

void NetworkLine::open()
{
    FWarning.clear();
    FOpeningText.clear();
    FRawTelnetSeen = false;
    FFailed = false;
    // A codec left from an earlier opening would carry its negotiation state into this one, and in
    // tcp mode would alter the bytes.
    FTelnet.reset();
    connectSocket();
    if (FAddress.kind == LineAddress::Kind::Rfc2217)
        settleTelnet();
    awaitPrompt();
    FOpeningText.clear();
    // Connected only now: during the opening readSome takes the bytes itself, and readAvailable
    // would otherwise drain the socket before it.
    connect(FSocket, &QTcpSocket::readyRead, this, &NetworkLine::readAvailable);
    auto lost = [this] {
        // One loss can raise both errorOccurred and disconnected; the flag lets only the first
        // through. The cause is read before the signal goes out, since a receiver may call
        // close(), which clears FSocket.
        if (FFailed)
            return;
        FFailed = true;
        const QString cause = socketCause(FSocket);
        disconnect(FSocket, nullptr, this, nullptr);
        emit failed(cause);
    };
    connect(FSocket, &QTcpSocket::errorOccurred, this, lost);
    connect(FSocket, &QTcpSocket::disconnected, this, lost);
}

void NetworkLine::close()
{
    if (!FSocket)
        return;
    QTcpSocket* socket = FSocket;
    // The member is cleared and the signals are cut before abort(), which can itself emit
    // disconnected and would then report a deliberate close as a failure. The object is deleted
    // later because close() may run inside one of its own signals.
    FSocket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void NetworkLine::write(const QByteArray& data, QDeadlineTimer deadline)
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
        throw Failure(QStringLiteral("соединение разорвано"));
    const QByteArray bytes = FTelnet ? TelnetCodec::encode(data) : data;
    if (FSocket->write(bytes) != bytes.size())
        throw Failure(socketCause(FSocket));
    // Returns only when the socket's buffer has been handed to the system. The same deadline
    // covers all rounds, so each wait gets just the time that is left.
    while (FSocket->bytesToWrite() > 0) {
        if (!FSocket->waitForBytesWritten(int(deadline.remainingTime())))
            throw Failure(socketCause(FSocket));
    }
}

void NetworkLine::connectSocket()
{
    FSocket = new QTcpSocket(this);
    FSocket->connectToHost(FAddress.host, FAddress.port);
    const QDeadlineTimer deadline(FSilenceMs);
    // The wait ends on any socket signal, not just on success, so the state is checked again each
    // time round.
    while (FSocket->state() != QAbstractSocket::ConnectedState && FSocket->state() != QAbstractSocket::UnconnectedState
           && !deadline.hasExpired())
        waitForSocket(deadline);
    if (FSocket->state() != QAbstractSocket::ConnectedState) {
        // A socket still connecting at the deadline has no error of its own yet, so a timeout is
        // put in its place. The cases need no break: failOpening always throws.
        switch (FSocket->state() == QAbstractSocket::UnconnectedState ? FSocket->error()
                                                                      : QAbstractSocket::SocketTimeoutError) {
        case QAbstractSocket::HostNotFoundError:
            failOpening(QStringLiteral("хост «%1» не найден").arg(FAddress.host));
        case QAbstractSocket::ConnectionRefusedError:
            failOpening(
                QStringLiteral("соединение отклонено: на порту %1 сервер не принимает соединений").arg(FAddress.port));
        case QAbstractSocket::SocketTimeoutError:
            failOpening(QStringLiteral("нет ответа за %1 с").arg(seconds(FSilenceMs)));
        default:
            failOpening(SystemError::fromQt(FSocket->errorString()));
        }
    }
    // Commands are a few bytes each: no waiting to fill a segment; a dead server is noticed.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

void NetworkLine::settleTelnet()
{
    FTelnet = std::make_unique<TelnetCodec>();
    FSocket->write(TelnetCodec::offer());
    QDeadlineTimer deadline(FSettleMs);
    bool settingsSent = false;
    for (;;) {
        // The line settings go out once, and only after the server has accepted the option that
        // carries them.
        if (FTelnet->comPortAccepted() && !settingsSent) {
            FSocket->write(TelnetCodec::lineSettings());
            settingsSent = true;
        }
        if (FTelnet->comPortRefused() || FTelnet->offerEchoed() || (settingsSent && FTelnet->confirmed().all()))
            break;
        if (!readSome(deadline))
            break;
    }
    // An echoed offer means that nothing at the other end interprets Telnet; awaitPrompt turns
    // that into an error naming the tcp address. Beyond this point a setting that differs fails
    // the opening, whereas a refusal or a missing confirmation leaves only a warning, as the
    // server's own settings may be right.
    if (FTelnet->offerEchoed())
        return;
    const QString mismatch = FTelnet->mismatch();
    if (!mismatch.isEmpty())
        failOpening(QStringLiteral("сервер установил на линии %1").arg(mismatch));
    if (FTelnet->comPortRefused())
        FWarning = QStringLiteral("сервер не поддерживает RFC 2217 (простой Telnet): скорость и формат линии "
                                  "не установлены, проверьте их в настройках сервера");
    else if (FTelnet->comPortAccepted() && !FTelnet->confirmed().all())
        FWarning = QStringLiteral("сервер не подтвердил настройки линии 9600 8N1 за %1 с").arg(seconds(FSettleMs));
}

void NetworkLine::awaitPrompt()
{
    // The prompt must answer this CR, not come from before it.
    FOpeningText.clear();
    FSocket->write(QByteArray(1, Line::CR));
    QDeadlineTimer deadline(FSilenceMs);
    for (;;) {
        // Tested before the prompt, so a Telnet server whose greeting happens to contain the
        // prompt character still fails with the address to use instead.
        if (FRawTelnetSeen)
            failOpening(QStringLiteral("сервер говорит по Telnet: укажите адрес %1")
                            .arg(FAddress.withKind(LineAddress::Kind::Rfc2217)));
        if (FOpeningText.contains(Line::Prompt))
            break;
        if (!readSome(deadline))
            failOpening(QStringLiteral("контроллер не ответил приглашением «%1» за %2 с")
                            .arg(QLatin1Char(Line::Prompt))
                            .arg(seconds(FSilenceMs)));
    }
    // A Telnet server answers the offer of COM-PORT-OPTION one way or the other; silence on it
    // while the controller answers is a port that passes the bytes as they are.
    if (FTelnet && (FTelnet->offerEchoed() || (!FTelnet->comPortAccepted() && !FTelnet->comPortRefused())))
        failOpening(QStringLiteral("сервер не говорит по Telnet: укажите адрес %1")
                        .arg(FAddress.withKind(LineAddress::Kind::Tcp)));
}

// Bytes already waiting are taken without a wait. A chunk holding nothing but Telnet negotiation
// still returns true, although it adds nothing to FOpeningText, so callers have to test their own
// condition again after each call.
bool NetworkLine::readSome(QDeadlineTimer deadline)
{
    if (FSocket->bytesAvailable() == 0 && FSocket->state() == QAbstractSocket::ConnectedState)
        waitForSocket(deadline);
    const QByteArray chunk = FSocket->readAll();
    if (FTelnet) {
        FOpeningText += FTelnet->decode(chunk);
        const QByteArray replies = FTelnet->takeReplies();
        if (!replies.isEmpty())
            FSocket->write(replies);
    } else {
        FRawTelnetSeen = FRawTelnetSeen || looksLikeTelnet(chunk);
        FOpeningText += chunk;
    }
    // Whatever the server sent before closing is consumed first; the opening fails only on a read
    // that finds nothing left, and closedCause can then quote that text.
    if (chunk.isEmpty() && FSocket->state() != QAbstractSocket::ConnectedState)
        failOpening(closedCause());
    return !chunk.isEmpty();
}

void NetworkLine::waitForSocket(QDeadlineTimer deadline)
{
    // The window goes on painting while a far server takes its time; what the user does
    // waits until the line is open or has failed.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(FSocket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(FSocket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    connect(FSocket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    connect(FSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // A deadline already passed gives a zero timer: the loop still handles pending events, then
    // quits.
    timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Callers build the cause before the call, because close() drops the socket that it is read from.
void NetworkLine::failOpening(const QString& cause)
{
    close();
    throw Failure(cause);
}

QString NetworkLine::closedCause() const
{
    // Line breaks and runs of spaces collapse into single spaces and the prompt character goes, so
    // a lone prompt counts as no text at all.
    QString text = QString::fromLatin1(FOpeningText).simplified();
    text.remove(QLatin1Char(Line::Prompt));
    text = text.trimmed().left(ShownTextChars);
    if (text.isEmpty())
        return QStringLiteral("сервер закрыл соединение");
    return QStringLiteral("сервер закрыл соединение: «%1»").arg(text);
}

void NetworkLine::readAvailable()
{
    const QByteArray chunk = FSocket->readAll();
    QByteArray data = chunk;
    if (FTelnet) {
        data = FTelnet->decode(chunk);
        const QByteArray replies = FTelnet->takeReplies();
        if (!replies.isEmpty())
            FSocket->write(replies);
    }
    // A chunk of pure Telnet negotiation decodes to nothing and is not announced.
    if (!data.isEmpty())
        emit received(data);
}
