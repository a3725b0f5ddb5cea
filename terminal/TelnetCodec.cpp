/*
 * Separates Telnet commands from line data and builds the client's side of the COM port
 * negotiation. decode runs each received byte through a state machine whose state outlives the
 * call, so a command may be split between chunks at any byte. Finished options go to option, which
 * records the server's stand on the COM port option and queues refusals in FReplies; finished
 * subnegotiations go to subnegotiation, which stores the confirmed settings in FConfirmed. Nothing
 * is sent from here: the caller must write out what offer, lineSettings and takeReplies return.
 * mismatch then compares FConfirmed with the settings the line needs.
 */
#include "terminal/TelnetCodec.h"

#include "terminal/LineConstants.h"

#include <QStringList>

#include <initializer_list>

namespace {

// RFC 854, 856, 858 and 2217.
constexpr uchar IAC = 255;
constexpr uchar DONT = 254;
constexpr uchar DO = 253;
constexpr uchar WONT = 252;
constexpr uchar WILL = 251;
constexpr uchar SB = 250;
constexpr uchar SE = 240;
constexpr uchar Binary = 0;
constexpr uchar SuppressGoAhead = 3;
constexpr uchar ComPort = 44;
// Client codes of COM-PORT-OPTION; the server answers with the code plus ServerOffset.
constexpr uchar SetBaudRate = 1;
constexpr uchar SetDataSize = 2;
constexpr uchar SetParity = 3;
constexpr uchar SetStopSize = 4;
constexpr uchar SetControl = 5;
// A baud rate request goes out with code 1 and is answered with code 101.
constexpr uchar ServerOffset = 100;
constexpr uchar DataBits = 8;
constexpr uchar ParityNone = 1;
constexpr uchar OneStopBit = 1;
constexpr uchar NoFlowControl = 1;
constexpr uchar DtrOff = 9;
constexpr uchar RtsOff = 12;
// SET-CONTROL answers for outbound flow control; the others are DTR, RTS, BREAK and inbound.
constexpr uchar HighestOutboundFlow = 3;

QByteArray bytes(std::initializer_list<uchar> values)
{
    QByteArray result;
    for (const uchar value : values)
        result.append(char(value));
    return result;
}

QByteArray command(uchar verb, uchar code)
{
    return bytes({IAC, verb, code});
}

// The value is escaped because a 255 in it would otherwise read as the start of the closing IAC
// SE. The framing bytes must stay unescaped, so they are joined on afterwards.
QByteArray sub(uchar code, const QByteArray& value)
{
    return bytes({IAC, SB, ComPort, code}) + TelnetCodec::encode(value) + bytes({IAC, SE});
}

QByteArray byte(uchar value)
{
    return QByteArray(1, char(value));
}

// The options both sides may use without a refusal. It must match what offer asks for, or the
// server's agreement would be answered with WONT or DONT.
bool supported(uchar code)
{
    return code == Binary || code == SuppressGoAhead;
}

} // namespace

QByteArray TelnetCodec::offer()
{
    return command(WILL, ComPort) + command(WILL, Binary) + command(DO, Binary) + command(WILL, SuppressGoAhead)
           + command(DO, SuppressGoAhead);
}

QByteArray TelnetCodec::lineSettings()
{
    const quint32 baud = Line::BaudRate;
    // The rate travels as four bytes, highest first: 9600 is 0, 0, 37, 128.
    const QByteArray baudBytes = bytes({uchar(baud >> 24), uchar(baud >> 16), uchar(baud >> 8), uchar(baud)});
    return sub(SetBaudRate, baudBytes) + sub(SetDataSize, byte(DataBits)) + sub(SetParity, byte(ParityNone))
           + sub(SetStopSize, byte(OneStopBit)) + sub(SetControl, byte(NoFlowControl)) + sub(SetControl, byte(DtrOff))
           + sub(SetControl, byte(RtsOff));
}

// Doubles each 255 so that the other side takes it as data: 65, 255, 66 becomes 65, 255, 255, 66.
// Data without a 255 is returned as it is.
QByteArray TelnetCodec::encode(const QByteArray& data)
{
    if (!data.contains(char(IAC)))
        return data;
    QByteArray result;
    result.reserve(data.size() + 8);
    for (const char c : data) {
        result.append(c);
        if (uchar(c) == IAC)
            result.append(c);
    }
    return result;
}

QByteArray TelnetCodec::decode(const QByteArray& chunk)
{
    QByteArray data;
    // A byte of input yields at most one byte of data, so the chunk's size is enough.
    data.reserve(chunk.size());
    for (const char c : chunk) {
        const uchar u = uchar(c);
        switch (FState) {
        case State::Data:
            if (u == IAC)
                FState = State::Command;
            else
                data.append(c);
            break;
        case State::Command:
            FSawCommand = true;
            if (u == IAC) {
                // A doubled 255 is one data byte, even when the pair is split: a chunk ending in
                // 255 leaves the state at Command, and a 255 opening the next chunk completes it.
                data.append(c);
                FState = State::Data;
            } else if (u >= WILL) {
                // 255 was handled above, so only 251 to 254 get here: WILL, WONT, DO and DONT. The
                // verb is kept because its option code may come in a later chunk.
                FCommand = u;
                FState = State::Option;
            } else if (u == SB) {
                FSub.clear();
                FState = State::Sub;
            } else {
                // NOP, GA and the like carry nothing for this line.
                FState = State::Data;
            }
            break;
        case State::Option:
            option(FCommand, u);
            FState = State::Data;
            break;
        case State::Sub:
            if (u == IAC)
                FState = State::SubCommand;
            else
                FSub.append(c);
            break;
        case State::SubCommand:
            if (u == IAC) {
                // Inside a subnegotiation a doubled 255 is likewise one value byte and does not
                // end it.
                FSub.append(c);
                FState = State::Sub;
            } else {
                // SE, or a server that forgot it: either way the subnegotiation is over.
                subnegotiation(FSub);
                FSub.clear();
                FState = State::Data;
            }
            break;
        }
    }
    return data;
}

QByteArray TelnetCodec::takeReplies()
{
    QByteArray replies;
    // The swap empties the queue, so each refusal is handed out once. Replies gather over several
    // decode calls until they are taken.
    replies.swap(FReplies);
    return replies;
}

// Only DO and WILL can draw a reply, and only for an option outside supported: DO 24 queues 255,
// 252, 24, which is WONT 24. DONT and WONT pass in silence, except that DONT for the COM port
// option is noted as a refusal.
void TelnetCodec::option(uchar verb, uchar code)
{
    if (code == ComPort) {
        if (verb == DO)
            FComPortAccepted = true;
        else if (verb == DONT)
            FComPortRefused = true;
        // A server never offers to be the client: this is the offer coming back from a
        // controller that echoes it, and answering it would only be echoed again.
        else if (verb == WILL)
            FOfferEchoed = true;
        return;
    }
    // Options this client offered are answered by the server's agreement alone; anything
    // else the server wants done is declined.
    if (verb == DO && !supported(code))
        FReplies += command(WONT, code);
    else if (verb == WILL && !supported(code))
        FReplies += command(DONT, code);
}

void TelnetCodec::subnegotiation(const QByteArray& body)
{
    // The body starts with the option and the answer code. One too short for both, or meant for
    // another option, is dropped before its bytes are read.
    if (body.size() < 2 || uchar(body.at(0)) != ComPort)
        return;
    const uchar code = uchar(body.at(1));
    const QByteArray value = body.mid(2);
    if (value.isEmpty())
        return;
    // The other settings are a single byte; the baud rate alone reads further and checks its own
    // length.
    const int first = uchar(value.at(0));
    switch (code) {
    case ServerOffset + SetBaudRate:
        // The bytes 0, 0, 37, 128 give 37 * 256 + 128 = 9600. A shorter answer leaves the earlier
        // value standing.
        if (value.size() >= 4)
            FConfirmed.baudRate = quint32(uchar(value.at(0))) << 24 | quint32(uchar(value.at(1))) << 16
                                  | quint32(uchar(value.at(2))) << 8 | quint32(uchar(value.at(3)));
        break;
    case ServerOffset + SetDataSize:
        FConfirmed.dataBits = first;
        break;
    case ServerOffset + SetParity:
        FConfirmed.parity = first;
        break;
    case ServerOffset + SetStopSize:
        FConfirmed.stopBits = first;
        break;
    case ServerOffset + SetControl:
        // The flow control, DTR and RTS requests are all answered under this one code. Without the
        // bound, the answer 9 to DTR off would overwrite the flow control with 9.
        if (first <= HighestOutboundFlow)
            FConfirmed.flowControl = first;
        break;
    default:
        // Line and modem state notifications and the rest: nothing this line acts on.
        break;
    }
}

// Lists the settings the server confirmed with another value than the line needs. A setting it
// never answered is not a mismatch, so a silent server gives empty text. A rate of 19200 with
// parity 2 reads "скорость 19200 вместо 9600, чётность «нечётность» вместо «нет»".
QString TelnetCodec::mismatch() const
{
    static const char* const parities[] = {"?", "нет", "нечётность", "чётность", "метка", "пробел"};
    static const char* const stops[] = {"?", "1", "2", "1,5"};
    static const char* const flows[] = {"?", "нет", "XON/XOFF", "аппаратное"};
    // The value comes from the server, so it is checked against the table's size; one beyond the
    // table is shown as a number. The count passed must match the array.
    auto name = [](const char* const* names, int count, int value) {
        return value >= 0 && value < count ? QString::fromUtf8(names[value]) : QString::number(value);
    };
    QStringList problems;
    if (FConfirmed.baudRate && *FConfirmed.baudRate != quint32(Line::BaudRate))
        problems << QStringLiteral("скорость %1 вместо %2").arg(*FConfirmed.baudRate).arg(Line::BaudRate);
    if (FConfirmed.dataBits && *FConfirmed.dataBits != DataBits)
        problems << QStringLiteral("бит данных %1 вместо %2").arg(*FConfirmed.dataBits).arg(DataBits);
    if (FConfirmed.parity && *FConfirmed.parity != ParityNone)
        problems << QStringLiteral("чётность «%1» вместо «нет»").arg(name(parities, 6, *FConfirmed.parity));
    if (FConfirmed.stopBits && *FConfirmed.stopBits != OneStopBit)
        problems << QStringLiteral("стоп-бит %1 вместо 1").arg(name(stops, 4, *FConfirmed.stopBits));
    if (FConfirmed.flowControl && *FConfirmed.flowControl != NoFlowControl)
        problems << QStringLiteral("управление потоком «%1» вместо «нет»").arg(name(flows, 4, *FConfirmed.flowControl));
    return problems.join(QStringLiteral(", "));
}
