#pragma once
// Turns the chunks the controller sends into pieces of log lines: CR is dropped, LF ends a
// line, every other byte is kept. Widget-free, so the console's rules are testable alone.

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

class ReceivedLines {
public:
    ReceivedLines() = default;
    Q_DISABLE_COPY_MOVE(ReceivedLines)

    // The first piece continues the log's current line; each further piece starts a new line.
    // Never empty; an empty piece adds no text.
    QStringList pieces(const QByteArray& chunk);

    static QStringList splitText(QStringView text);

private:
    // Stateful: a character split between chunks still decodes whole.
    QStringDecoder FDecoder {"windows-1251"};
};
