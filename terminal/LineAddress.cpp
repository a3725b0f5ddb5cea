/*
 * Splits a port name into kind, host and port, and builds the text back from those parts. Parsing
 * goes through one pattern for both network schemes, and formatting goes through withKind, so what
 * text() writes for a parsed network address can be parsed again.
 */
#include "terminal/LineAddress.h"

#include "base/Failure.h"

#include <QRegularExpression>

namespace {

const QString kTcp = QStringLiteral("tcp");
const QString kRfc2217 = QStringLiteral("rfc2217");

QString schemeOf(LineAddress::Kind kind)
{
    return kind == LineAddress::Kind::Rfc2217 ? kRfc2217 : kTcp;
}

Failure badAddress(const QString& why)
{
    return Failure(QStringLiteral("%1 (ожидается tcp://ХОСТ:ПОРТ или rfc2217://ХОСТ:ПОРТ)").arg(why));
}

} // namespace

QString LineAddress::text() const
{
    return withKind(kind);
}

QString LineAddress::withKind(Kind other) const
{
    if (other == Kind::Serial)
        return host;
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3").arg(schemeOf(other), shownHost).arg(port);
}

bool LineAddress::isNetworkName(const QString& name)
{
    return name.contains(QStringLiteral("://"));
}

LineAddress LineAddress::parse(const QString& name)
{
    LineAddress address;
    if (!isNetworkName(name)) {
        address.host = name;
        return address;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z0-9]+)://(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+)):([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    const QString scheme = name.section(QStringLiteral("://"), 0, 0).toLower();
    // Checked before the match, so that an unknown scheme is named as such rather than reported as
    // a missing host or port.
    if (scheme != kTcp && scheme != kRfc2217)
        throw badAddress(QStringLiteral("неизвестный вид адреса \"%1\"").arg(scheme));
    if (!match.hasMatch())
        throw badAddress(QStringLiteral("нет хоста или порта"));
    const int port = match.captured(4).toInt();
    // The pattern lets 99999 through; stopping it here keeps the cast to quint16 from wrapping.
    if (port < 1 || port > 65535)
        throw badAddress(QStringLiteral("порт вне 1–65535"));
    address.kind = scheme == kRfc2217 ? Kind::Rfc2217 : Kind::Tcp;
    address.host = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
    address.port = quint16(port);
    return address;
}
