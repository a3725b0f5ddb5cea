// Controller files as hexadecimal text over the shell: "rdfile" and "wrfile".
#include "base/Failure.h"
#include "base/WindowsText.h"
#include "record/ConfigImage.h"
#include "terminal/TTerminal.h"
#include "terminal/TTerminalCommand.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The controller's bytes as a message quotes them: control bytes (a NUL, XON, XOFF from a
// line in trouble) would be invisible or act on the user's terminal, so they read as \xNN.
QString quoted(const QByteArray& bytes)
{
    QString text;
    for (const QChar c : fromWindows1251(bytes)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            text +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

Failure controllerAnswered(const QByteArray& line)
{
    return Failure(QStringLiteral("контроллер ответил: %1").arg(quoted(line.trimmed())));
}

// A line whose first pair is no hex at all is the controller's own text (an error in place
// of the data); a bad pair after good ones, or a digit too few, is a damaged line.
void decodeLine(const QByteArray& received, int lineNumber, QByteArray& bytes)
{
    QByteArray line = received;
    line.replace(' ', QByteArray());
    for (qsizetype j = 0; j + 1 < line.size(); j += 2) {
        const int high = hexDigit(line.at(j));
        const int low = hexDigit(line.at(j + 1));
        if (high >= 0 && low >= 0) {
            bytes.append(char(high << 4 | low));
            continue;
        }
        if (j == 0)
            throw controllerAnswered(received);
        throw Failure(QStringLiteral("ответ контроллера искажён: в строке %1 \"%2\" - не шестнадцатеричное число")
                          .arg(lineNumber)
                          .arg(quoted(line.mid(j, 2))));
    }
    if (line.size() % 2 != 0) {
        if (line.size() == 1 && hexDigit(line.at(0)) < 0)
            throw controllerAnswered(received);
        throw Failure(
            QStringLiteral("ответ контроллера искажён: в строке %1 нечётное число шестнадцатеричных цифр (%2)")
                .arg(lineNumber)
                .arg(line.size()));
    }
}

} // namespace

void TTerminal::ReadFile(const QByteArray& name, qint32 offset, qint32 length, QByteArray& stream)
{
    TTerminalCommand command(this, FCommandTimeoutMs);
    command.Execute("rdfile " + name + ' ' + QByteArray::number(offset) + ' ' + QByteArray::number(length));

    QByteArray bytes;
    const QList<QByteArray> lines = command.Lines();
    for (int i = 0; i < lines.size(); ++i)
        decodeLine(lines.at(i), i + 1, bytes);
    stream = bytes;
}

void TTerminal::WriteFile(const QByteArray& name, qint32 offset, const QByteArray& stream)
{
    TTerminalCommand command(this, FCommandTimeoutMs);
    const int total = Line::WriteCommandsFor(int(stream.size()));
    for (int chunk = 0; chunk < total; ++chunk) {
        const qsizetype start = qsizetype(chunk) * Line::WriteChunkBytes;
        const QByteArray hex = stream.mid(start, Line::WriteChunkBytes).toHex().toUpper();
        command.Execute("wrfile " + name + ' ' + QByteArray::number(offset + qint32(start)) + ' ' + hex);
    }
}

int TTerminal::ReadConfig(TTerminalConfig& config, QByteArray* sent)
{
    QByteArray image;
    ReadFile(ConfigImage::FileName, 0, 0, image);
    // Records past a short reply would keep values of another station, or none.
    if (image.size() < ConfigLayout::ImageSize)
        throw Failure(QStringLiteral("контроллер вернул %1 байт из %2").arg(image.size()).arg(ConfigLayout::ImageSize));
    ConfigImage::toConfig(image, config);
    if (sent)
        *sent = image;
    return int(image.size());
}
