#pragma once
// The encoding a ".cfg" file is read in: what its byte-order mark or its XML declaration
// names. Windows-1251 (also under the ISO-8859-1 name older files carry, and with no
// declaration at all) is taken byte for byte; UTF-8 texts are turned into Windows-1251 as
// they are read, and a character that code page lacks is reported with the values that do
// not fit.

#include <QByteArray>
#include <QString>

namespace ConfigFileEncoding {

struct Source {
    // What the XML parser reads: Windows-1251, or UTF-8 without a byte-order mark.
    QByteArray bytes;
    bool utf8 = false;
};

// Raises Failure naming the file and the encoding when it is none of those.
Source decode(const QByteArray& raw, const QString& sourceName);

// A text of the document as Windows-1251 bytes; a character that has none becomes "?" and is
// named in unfit (empty when every character fits).
QByteArray toWindows1251(const char* text, bool utf8, QString& unfit);
// A text of the document for a message.
QString display(const char* text, bool utf8);

} // namespace ConfigFileEncoding
