#include "console/ExchangeDigest.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QStringList kTransferVerbs {QStringLiteral("rdfile "), QStringLiteral("wrfile ")};
const QChar kPrompt(u'>');

// The echo of a command follows the prompt on the prompt's line.
bool onlyPrompt(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == kPrompt || c == QLatin1Char(' '); });
}

// The commands exactly as the program sends them: a help text that names them is no echo.
bool isTransferEcho(const QString& echo)
{
    static const QRegularExpression command(
        QStringLiteral("^(?:rdfile \\S+ \\d+ \\d+|wrfile \\S+ \\d+ (?:[0-9A-Fa-f]{2})+)\\s*$"));
    return command.match(echo).hasMatch();
}

bool isHexLine(const QString& line)
{
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    return hex.match(line.trimmed()).hasMatch();
}

} // namespace

QString ExchangeDigest::bytesText(qint64 count)
{
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("%1 байт").arg(count);
    if (last == 1)
        return QStringLiteral("%1 байт").arg(count);
    if (last >= 2 && last <= 4)
        return QStringLiteral("%1 байта").arg(count);
    return QStringLiteral("%1 байт").arg(count);
}

QStringList ExchangeDigest::sentFromConsole(const QString& line)
{
    // A console line ends whatever transfer had no reply: the engineer types after a time-out.
    FOut = {QString()};
    if (FInTransfer)
        endTransfer(QStringLiteral("ответ не закончен"));
    if (mayBeTransferEcho(line))
        FConsoleLines.append(line);
    return std::exchange(FOut, {});
}

bool ExchangeDigest::mayBeTransferEcho(const QString& echo) const
{
    return std::any_of(kTransferVerbs.begin(), kTransferVerbs.end(),
                       [&echo](const QString& verb) { return echo.startsWith(verb) || verb.startsWith(echo); });
}

QStringList ExchangeDigest::digest(const QStringList& pieces)
{
    FOut = {QString()};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            endLine();
        add(pieces.at(i));
    }
    return std::exchange(FOut, {});
}

QStringList ExchangeDigest::flush()
{
    FOut = {QString()};
    if (FInTransfer)
        endTransfer(QStringLiteral("ответ не закончен"));
    FOut.last() += FLine.mid(FShown);
    FLine.clear();
    FShown = 0;
    return std::exchange(FOut, {});
}

void ExchangeDigest::add(const QString& text)
{
    FLine += text;
    if (FInTransfer) {
        // The prompt at the start of a line ends the reply; it is shown as it comes.
        if (!FLine.startsWith(kPrompt))
            return;
        endTransfer();
    }
    if (onlyPrompt(QStringView(FLine).left(FShown))) {
        // The prompt goes out at once; a line that may yet turn out to be a transfer's echo
        // waits for its end.
        qsizetype prompt = FShown;
        while (prompt < FLine.size() && onlyPrompt(QStringView(FLine).mid(prompt, 1)))
            ++prompt;
        FOut.last() += FLine.mid(FShown, prompt - FShown);
        FShown = prompt;
        if (mayBeTransferEcho(FLine.mid(FShown)))
            return;
    }
    FOut.last() += FLine.mid(FShown);
    FShown = FLine.size();
}

void ExchangeDigest::endLine()
{
    const QString line = std::exchange(FLine, QString());
    const qsizetype shown = std::exchange(FShown, 0);
    if (FInTransfer) {
        if (isHexLine(line))
            FBytes += line.trimmed().size() / 2;
        else if (!line.isEmpty())
            FOtherLines.append(line);
        return;
    }
    // Text still held back is a line that began as a transfer's echo.
    const QString echo = line.mid(shown);
    if (!FConsoleLines.isEmpty() && FConsoleLines.first() == echo) {
        FConsoleLines.removeFirst();
    } else if (isTransferEcho(echo)) {
        FInTransfer = true;
        FCommand = echo.trimmed();
        FBytes = 0;
        FOtherLines.clear();
        // A write carries its bytes in the command, after the file name and the offset.
        const QStringList words = FCommand.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("wrfile")) {
            FBytes = words.at(3).size() / 2;
            FCommand = words.mid(0, 3).join(QLatin1Char(' '));
        }
        return;
    }
    FOut.last() += echo;
    FOut << QString();
}

void ExchangeDigest::endTransfer(const QString& note)
{
    FInTransfer = false;
    QString summary = QStringLiteral("%1: %2").arg(FCommand, bytesText(FBytes));
    if (!note.isEmpty())
        summary += QStringLiteral(", ") + note;
    FOut.last() += summary;
    FOut << QString();
    for (const QString& other : std::exchange(FOtherLines, {})) {
        FOut.last() += other;
        FOut << QString();
    }
}
