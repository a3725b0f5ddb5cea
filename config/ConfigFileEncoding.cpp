/*
 * Settles whether a configuration's raw bytes are Windows-1251 or UTF-8, and gives its texts to
 * the record as Windows-1251. decode tries the byte-order mark first and the XML declaration
 * second, and returns the bytes together with a utf8 flag. The reader parses those bytes, keeps
 * the flag, and hands it back to toWindows1251 or display with the texts it takes from the
 * document. The flag must therefore stay with the bytes it was returned with.
 */
#include "config/ConfigFileEncoding.h"

#include "base/Failure.h"
#include "base/WindowsText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

enum class Kind { Windows1251, Utf8, Unknown };

// Names compared in lower case; ISO-8859-1 and ASCII files of this program hold
// Windows-1251 bytes.
Kind kindOf(const QByteArray& name)
{
    static const char* const windows1251[] = {"windows-1251", "cp1251",     "cp-1251",   "win-1251",   "win1251",
                                              "x-cp1251",     "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                                              "latin-1",      "l1",         "us-ascii",  "ascii"};
    const QByteArray lower = name.toLower();
    if (lower == "utf-8" || lower == "utf8")
        return Kind::Utf8;
    for (const char* known : windows1251)
        if (lower == known)
            return Kind::Windows1251;
    return Kind::Unknown;
}

// The encoding named by the declaration at the file's start; empty when none is named.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    // Only a declaration at the very first byte counts; after a leading blank or newline no name
    // is found, and decode then takes Windows-1251.
    if (!bytes.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QByteArray();
    // The \1 makes the closing quote match the opening one. The search ends before "?>", so an
    // encoding= further down in the document is not taken for the declaration.
    static const QRegularExpression pattern(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

} // namespace

namespace ConfigFileEncoding {

Source decode(const QByteArray& raw, const QString& sourceName)
{
    // Tested before the declaration: the mark decides, whatever encoding name follows it.
    if (raw.startsWith(kUtf8Bom))
        return {raw.mid(kUtf8Bom.size()), true};
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        // The declaration inside names UTF-16; the parser is told UTF-8 whatever it says.
        return {QString(utf16.decode(raw)).toUtf8(), true};
    }
    const QByteArray name = declaredEncoding(raw);
    // An empty name must not reach kindOf, which would answer Unknown and have the file refused.
    switch (name.isEmpty() ? Kind::Windows1251 : kindOf(name)) {
    case Kind::Windows1251:
        return {raw, false};
    case Kind::Utf8:
        return {raw, true};
    case Kind::Unknown:
        break;
    }
    throw Failure(QStringLiteral("Файл \"%1\" записан в кодировке \"%2\", которую программа не читает: файл "
                                 "конфигурации должен быть в Windows-1251 или UTF-8")
                      .arg(sourceName, QString::fromLatin1(name)));
}

QByteArray toWindows1251(const char* text, bool utf8, QString& unfit)
{
    unfit.clear();
    if (!utf8)
        return QByteArray(text);
    QByteArray bytes;
    // Goes by code point, so a character outside the basic plane becomes one "?" and not one for
    // each surrogate.
    for (const char32_t codePoint : QString::fromUtf8(text).toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        // One encoder each: after a failure, a reused one fails the characters that follow.
        QStringEncoder encoder("windows-1251");
        const QByteArray encoded = encoder.encode(character);
        if (!encoder.hasError()) {
            bytes += encoded;
            continue;
        }
        // Each lacking character is named once but replaced every time: "→a→" gives "?a?" with
        // unfit "→".
        if (!unfit.contains(character))
            unfit += character;
        bytes += '?';
    }
    return bytes;
}

QString display(const char* text, bool utf8)
{
    return utf8 ? QString::fromUtf8(text) : fromWindows1251(text);
}

} // namespace ConfigFileEncoding
