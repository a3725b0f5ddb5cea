/*
 * Keeps the settings text in memory as raw bytes and parses it afresh for each query, so there is
 * no parsed state to keep in step. A write does not start from that copy: it reads the disk again,
 * edits single lines, replaces the file and only then takes the result as the new memory copy.
 * Lines carry their own endings through the edit, which is what lets untouched lines come back
 * byte for byte. Read problems turn into defaults and a message, while the same problems stop a
 * write with Failure.
 */
#include "settings/SettingsFile.h"

#include "base/Failure.h"
#include "base/SafeFile.h"
#include "base/SystemError.h"
#include "config/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// Windows INI rules, since the file may come from a Windows machine: section and key names
// compare without regard to case, ';' starts a comment line, names and values are trimmed,
// one pair of quotes around a value is dropped, and the first occurrence of a key counts.
namespace {

const QByteArray kConnSection = QByteArrayLiteral("conn");
const QByteArray kPortsSection = QByteArrayLiteral("ports");
const QByteArray kPortKey = QByteArrayLiteral("port");
const QByteArray kDemoPortValue = QByteArrayLiteral("demo");
const QByteArray kLegacyOperPasswordKey = QByteArrayLiteral("legacy_oper_psw");
const QByteArray kRecentSection = QByteArrayLiteral("recent");
// Some editors put this mark before the first line, where it would keep a "[conn]" header from
// being recognised.
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Content plus ending gives back exactly the bytes the line was split from.
struct Line {
    QByteArray content;
    QByteArray ending; // "\n", "\r\n" or empty for a last line without one
};

// The line index refers to the vector that was parsed, so it is valid only until lines are
// inserted there.
struct Entry {
    QByteArray section;
    QByteArray key;
    QByteArray value;
    int line;
};

// "a\r\nb" gives "a" with "\r\n" and "b" with no ending. Empty text gives no lines, and a final
// newline adds no empty line after it, so joinLines restores the text exactly.
std::vector<Line> splitLines(const QByteArray& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf('\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf;
        Line line {text.mid(start, end - start), lf < 0 ? QByteArray() : QByteArrayLiteral("\n")};
        // A carriage return counts as part of the ending only directly before the line feed;
        // elsewhere it stays in the content.
        if (lf >= 0 && line.content.endsWith('\r')) {
            line.content.chop(1);
            line.ending = QByteArrayLiteral("\r\n");
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

QByteArray joinLines(const std::vector<Line>& lines)
{
    QByteArray text;
    for (const Line& line : lines)
        text += line.content + line.ending;
    return text;
}

QByteArray withoutBom(const QByteArray& content, int lineIndex)
{
    return lineIndex == 0 && content.startsWith(kUtf8Bom) ? content.mid(kUtf8Bom.size()) : content;
}

// nullopt means the line is no header, which differs from "[]", a header with an empty name.
std::optional<QByteArray> sectionName(const QByteArray& trimmed)
{
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    // In "[conn] x" the bracket is at 5, so 4 characters from 1 give "conn". Without a closing
    // bracket the rest of the line is the name.
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

QByteArray unquoted(const QByteArray& value)
{
    // The size test keeps a lone quote character from counting as both ends of a pair. Quotes that
    // differ are left in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Entries come out in file order with duplicates kept; find() relies on that order to let the
// first one win.
std::vector<Entry> parse(const std::vector<Line>& lines)
{
    std::vector<Entry> entries;
    std::optional<QByteArray> section;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QByteArray trimmed = withoutBom(lines[i].content, i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';'))
            continue;
        if (const auto name = sectionName(trimmed)) {
            section = name;
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        // Keys before the first header belong to no section and are skipped, as are lines without
        // '='.
        if (!section || equals < 0)
            continue;
        // The split is at the first '=', so a value may contain more of them. A ';' after the
        // value is no comment: "port=3 ; x" has the value "3 ; x".
        entries.push_back({*section, trimmed.left(equals).trimmed(), unquoted(trimmed.mid(equals + 1).trimmed()), i});
    }
    return entries;
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The result points into entries and must not outlive that vector.
const Entry* find(const std::vector<Entry>& entries, const QByteArray& section, const QByteArray& key)
{
    for (const Entry& entry : entries) {
        if (sameName(entry.section, section) && sameName(entry.key, key))
            return &entry;
    }
    return nullptr;
}

// nullopt means the key is missing; a key with nothing after '=' gives an empty value instead.
// Callers that use value_or therefore apply their default only to a missing key.
std::optional<QByteArray> value(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    const std::vector<Entry> entries = parse(splitLines(text));
    if (const Entry* entry = find(entries, section, key))
        return entry->value;
    return std::nullopt;
}

QByteArray lineEnding(const std::vector<Line>& lines)
{
    // Added lines follow the first ending found in the file; the platform's own is used only when
    // no line has one.
    for (const Line& line : lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

// Index of the first line of section `name` after its header, and of the line after its last
// non-blank line; -1 when the file has no such section.
std::pair<int, int> sectionBody(const std::vector<Line>& lines, const QByteArray& name)
{
    int header = -1;
    int end = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QByteArray trimmed = withoutBom(lines[i].content, i).trimmed();
        const auto section = sectionName(trimmed);
        if (header < 0) {
            // Setting both here gives an empty section a valid insertion point, right below its
            // header.
            if (section && sameName(*section, name))
                header = end = i + 1;
            continue;
        }
        // The body stops at the next header, so a later section of the same name is not looked at.
        if (section)
            break;
        // Blank lines do not move the end, so a new key lands above the gap before the next
        // section. For "[conn]", "port=1", "", "[ports]" the result is {1, 2}, and the key goes in
        // at index 2.
        if (!trimmed.isEmpty())
            end = i + 1;
    }
    return {header, end};
}

QByteArray withValue(const QByteArray& content, const QByteArray& value)
{
    // Keeps the key and the spacing around '=' as typed: "port = 3" with the value 5 becomes "port
    // = 5". Everything after that spacing is replaced, old quotes included. The line must contain
    // '=', which holds for lines that parse() made entries of.
    qsizetype valueStart = content.indexOf('=') + 1;
    while (valueStart < content.size() && (content[valueStart] == ' ' || content[valueStart] == '\t'))
        ++valueStart;
    return content.left(valueStart) + value;
}

// The text with key of section set to value; the key, and the section, added when missing.
QByteArray editedValue(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                       const QByteArray& value)
{
    std::vector<Line> lines = splitLines(text);
    const QByteArray eol = lineEnding(lines);
    const std::vector<Entry> entries = parse(lines);

    // Nothing is inserted between parse() and this use, so the entry's line index still fits
    // lines.
    if (const Entry* entry = find(entries, section, key)) {
        lines[entry->line].content = withValue(lines[entry->line].content, value);
        return joinLines(lines);
    }
    const Line newLine {key + '=' + value, eol};
    const auto [header, end] = sectionBody(lines, section);
    if (header >= 0) {
        // A last line without an ending would otherwise run together with the new key.
        if (end == int(lines.size()) && end > 0 && lines[end - 1].ending.isEmpty())
            lines[end - 1].ending = eol;
        // Inserting at end puts the key after the section's last non-blank line, comments
        // included.
        lines.insert(lines.begin() + end, newLine);
        return joinLines(lines);
    }
    if (!lines.empty() && lines.back().ending.isEmpty())
        lines.back().ending = eol;
    lines.push_back({'[' + section + ']', eol});
    lines.push_back(newLine);
    return joinLines(lines);
}

struct FileText {
    QByteArray text;
    // Why the file was not read; empty when it was, or when there is none.
    QString reason;
};

// A FIFO would hang the program and a link to a device could feed it without end, so only a
// regular file of sensible size is read.
FileText readSettingsText(const QString& path)
{
    const QFileInfo info(path);
    // No text and no reason: a missing file is not a problem, and a first write can start from
    // empty text.
    if (!info.exists())
        return {};
    if (!info.isFile())
        return {{}, QStringLiteral("это не обычный файл")};
    if (info.size() > SettingsFile::MaxBytes)
        return {{}, QStringLiteral("файл больше %1 байт").arg(SettingsFile::MaxBytes)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, SystemError::fromQt(file.errorString())};
    // Asking for one byte over the limit reveals a file that grew after its size was checked.
    FileText read {file.read(SettingsFile::MaxBytes + 1), {}};
    if (file.error() != QFileDevice::NoError)
        return {{}, SystemError::fromQt(file.errorString())};
    if (read.text.size() > SettingsFile::MaxBytes)
        return {{}, QStringLiteral("файл больше %1 байт").arg(SettingsFile::MaxBytes)};
    return read;
}

} // namespace

QString SettingsFile::pathForProgram(const QString& programPath)
{
    // "/opt/tool.exe" and "/opt/tool" both give "/opt/tool.ini". Only the last extension is
    // replaced: "tool.v2.exe" gives "tool.v2.ini".
    const QFileInfo info(programPath);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".ini"));
}

SettingsFile::SettingsFile(QString path)
    : FPath(std::move(path))
{
    FileText read = readSettingsText(FPath);
    FText = std::move(read.text);
    // FText is empty in this case, so the getters fall back to their defaults without testing for
    // the problem themselves.
    if (!read.reason.isEmpty()) {
        FProblem = QStringLiteral("Файл настроек %1 не прочитан (%2), настройки по умолчанию")
                       .arg(QDir::toNativeSeparators(FPath), read.reason);
    }
}

int SettingsFile::port() const
{
    bool ok = false;
    // A missing key becomes empty text, which fails to convert just as "demo" or a network address
    // does, and so ends in DefaultPort. The number's range is not checked here.
    const int number = value(FText, kConnSection, kPortKey).value_or(QByteArray()).toInt(&ok, 10);
    return ok ? number : DefaultPort;
}

bool SettingsFile::isDemoPort() const
{
    return sameName(value(FText, kConnSection, kPortKey).value_or(QByteArray()), kDemoPortValue);
}

QString SettingsFile::portAddress() const
{
    const QString text = QString::fromUtf8(value(FText, kConnSection, kPortKey).value_or(QByteArray())).trimmed();
    // The "://" test separates addresses from plain numbers and "demo", so for those the caller
    // gets an empty string.
    return text.contains(QStringLiteral("://")) ? text : QString();
}

QByteArray SettingsFile::legacyOperPassword() const
{
    // A key that is present but empty yields an empty password, not the default.
    return value(FText, kConnSection, kLegacyOperPasswordKey).value_or(ConfigFile::DefaultLegacyOperPsw);
}

std::optional<QByteArray> SettingsFile::entry(const QByteArray& section, const QByteArray& key) const
{
    return value(FText, section, key);
}

QMap<int, QString> SettingsFile::devicePaths() const
{
    QMap<int, QString> paths;
    for (const Entry& entry : parse(splitLines(FText))) {
        // "COM12" leaves "12"; the prefix itself is tested below without regard to case.
        const QByteArray digits = entry.key.mid(3);
        // Digits are tested one by one because toInt alone would also take a sign, as in "COM+3".
        if (!sameName(entry.section, kPortsSection) || !sameName(entry.key.left(3), "COM") || digits.isEmpty()
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        bool ok = false;
        const int number = digits.toInt(&ok, 10);
        // Comparing numbers rather than names makes "COM3" and "COM03" the same port, and the
        // first in the file wins. Numbers too large for an int fail the conversion and are
        // skipped.
        if (ok && number > 0 && !paths.contains(number))
            paths.insert(number, QFile::decodeName(entry.value));
    }
    return paths;
}

void SettingsFile::writePort(int port)
{
    writePortValue(QByteArray::number(port));
}

void SettingsFile::writeDemoPort()
{
    writePortValue(kDemoPortValue);
}

void SettingsFile::writePortAddress(const QString& address)
{
    writePortValue(address.toUtf8());
}

QStringList SettingsFile::recentFiles() const
{
    QStringList files;
    for (int i = 1; i <= RecentFileCount; ++i) {
        // Empty slots are passed over, so the list has no gaps even when the file does.
        const QByteArray path = value(FText, kRecentSection, "file" + QByteArray::number(i)).value_or(QByteArray());
        if (!path.isEmpty())
            files << QString::fromUtf8(path);
    }
    return files;
}

void SettingsFile::writeRecentFiles(const QStringList& files)
{
    write([&files](QByteArray text) {
        // All eight keys are written each time: past the end of files, value() gives an empty
        // string, which clears the older entry. Paths beyond the eighth are dropped. Each pass
        // edits the text left by the one before.
        for (int i = 1; i <= RecentFileCount; ++i)
            text = editedValue(text, kRecentSection, "file" + QByteArray::number(i), files.value(i - 1).toUtf8());
        return text;
    });
}

void SettingsFile::writePortValue(const QByteArray& value)
{
    // Capturing by reference works because write() calls the function before it returns.
    write([&value](const QByteArray& text) { return editedValue(text, kConnSection, kPortKey, value); });
}

void SettingsFile::write(const std::function<QByteArray(const QByteArray& text)>& edit)
{
    const QString heading = QStringLiteral("Не удалось записать файл настроек %1");
    // The file on disk now, not the copy read at start: the engineer may have edited it since.
    const FileText current = readSettingsText(FPath);
    // Stopping here protects the user's file: an unreadable one comes back as empty text, and
    // editing that would replace the whole file with a single key.
    if (!current.reason.isEmpty())
        throw Failure(QStringLiteral("%1: %2").arg(heading.arg(QDir::toNativeSeparators(FPath)), current.reason));
    const QByteArray edited = edit(current.text);
    // The user's own file is created with its folder on the first "OK".
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    SafeFile::replace(FPath, edited, heading);
    // Memory changes only after the replacement, so when it throws, the getters keep answering
    // from the earlier text.
    FText = edited;
    // The text in memory is now what was written, so the message about defaults no longer applies.
    FProblem.clear();
}
