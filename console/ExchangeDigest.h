#pragma once
// The program's own file transfers in the console as one line each: the echo of "rdfile" or
// "wrfile" and the hex lines of its reply become "rdfile config 0 0: 898 байт"; lines of the
// reply that are not hex (a controller's error) are kept. Everything else, and the commands
// typed in the console, passes as it came. Widget-free, so the rules are testable alone.

#include <QStringList>

class ExchangeDigest {
public:
    // Pieces as ReceivedLines gives them: the first continues the log's current line, each
    // further one starts a line. Returns pieces of the same kind to show.
    QStringList digest(const QStringList& pieces);

    // A line the console sent: its echo and its reply are shown whole. A transfer still
    // waiting for its reply ends here; returns pieces to show for it.
    QStringList sentFromConsole(const QString& line);

    // Shows what is held back (a transfer whose reply has not ended); the next text starts
    // afresh. Returns pieces to show.
    QStringList flush();

    // "898 байт", "32 байта", "1 байт".
    static QString bytesText(qint64 count);

private:
    void add(const QString& text);
    void endLine();
    void endTransfer(const QString& note = QString());
    bool mayBeTransferEcho(const QString& text) const;

    QStringList FOut;
    // The current line as received, and how much of it has been shown.
    QString FLine;
    qsizetype FShown = 0;
    bool FInTransfer = false;
    QString FCommand;
    qint64 FBytes = 0;
    QStringList FOtherLines;
    QStringList FConsoleLines;
};
