#pragma once
// The Telnet side of an RFC 2217 line, with no socket: what the client offers, the serial
// settings it asks for (9600 8N1, no flow control, DTR and RTS off), 0xFF doubled going out
// and undone coming in, and the server's answers taken apart however the reads cut them.
// Notifications of line and modem state are read and dropped.

#include <QByteArray>
#include <QString>

#include <optional>

class TelnetCodec {
public:
    // What the server said of the serial settings; an item stays empty until confirmed.
    struct Confirmed {
        std::optional<quint32> baudRate;
        std::optional<int> dataBits;
        std::optional<int> parity;
        std::optional<int> stopBits;
        std::optional<int> flowControl;
        bool all() const { return baudRate && dataBits && parity && stopBits && flowControl; }
    };

    // WILL COM-PORT-OPTION, BINARY both ways, SUPPRESS-GO-AHEAD both ways.
    static QByteArray offer();
    // The settings, then DTR and RTS off (those are not waited for).
    static QByteArray lineSettings();
    // data with every 0xFF doubled; CR stays bare, as BINARY allows.
    static QByteArray encode(const QByteArray& data);

    // The data bytes of a received chunk; commands are kept apart, a sequence cut by the
    // read is finished by the next chunk.
    QByteArray decode(const QByteArray& chunk);
    // Answers owed to the server (refusals of options this client does not do), taken once.
    QByteArray takeReplies();

    // Any Telnet command was received: the server speaks Telnet.
    bool sawCommand() const { return FSawCommand; }
    bool comPortAccepted() const { return FComPortAccepted; }
    bool comPortRefused() const { return FComPortRefused; }
    // Our own WILL COM-PORT-OPTION came back: no Telnet server but an echo of the bytes.
    bool offerEchoed() const { return FOfferEchoed; }
    const Confirmed& confirmed() const { return FConfirmed; }
    // Each confirmed setting that differs from what was asked, as the user reads it; empty
    // when none.
    QString mismatch() const;

private:
    enum class State { Data, Command, Option, Sub, SubCommand };
    void option(uchar command, uchar code);
    void subnegotiation(const QByteArray& body);

    State FState = State::Data;
    uchar FCommand = 0;
    QByteArray FSub;
    QByteArray FReplies;
    bool FSawCommand = false;
    bool FComPortAccepted = false;
    bool FComPortRefused = false;
    bool FOfferEchoed = false;
    Confirmed FConfirmed;
};
