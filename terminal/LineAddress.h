#pragma once
// Where a port name points: a serial device, or a device server on the network as
// "tcp://HOST:PORT" (the bytes as they are) or "rfc2217://HOST:PORT" (Telnet with the serial
// line's settings). HOST is a name, an IPv4 address or an IPv6 one in brackets. An address is
// outside input: it is only ever parsed, never handed to a shell or used as a path.

#include <QString>

struct LineAddress {
    enum class Kind { Serial, Tcp, Rfc2217 };

    Kind kind = Kind::Serial;
    // The device for Serial; the host (IPv6 without brackets) otherwise.
    QString host;
    quint16 port = 0;

    bool isNetwork() const { return kind != Kind::Serial; }
    // The address as the program writes it.
    QString text() const;
    // The same host and port in the other network mode.
    QString withKind(Kind other) const;

    // A name without "scheme://" is a serial device. Raises Failure for an address of a
    // scheme it does not know (its message does not repeat the name), without a host, or without a port from 1 to
    // 65535.
    static LineAddress parse(const QString& name);
    static bool isNetworkName(const QString& name);
};
