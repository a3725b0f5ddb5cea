/*
 * Answers text commands from a map of files held in memory, with a copy of them in the state
 * folder when one is given. The map is filled once from the folder and completed with seed files;
 * a command line is then split into words and handed to the method for its verb. Reads come from
 * the map alone, while a write goes to the folder first and into the map only when that worked.
 */
#include "sim/ControllerShell.h"

#include "sim/SimConstants.h"
#include "sim/StationSeed.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <cctype>

const QByteArray ControllerShell::UnknownCommand = "ERROR: unknown command";
const QByteArray ControllerShell::NoSuchFile = "ERROR: no such file";
const QByteArray ControllerShell::BadArguments = "ERROR: bad arguments";
const QByteArray ControllerShell::BadHex = "ERROR: bad hex data";

namespace {

ShellReply errorReply(const QByteArray& line)
{
    return ShellReply {{line}};
}

// Serves for lengths as well as offsets; text that is no number and negative numbers are refused.
bool toOffset(const QByteArray& word, qint64& value)
{
    bool ok = false;
    value = word.toLongLong(&ok);
    return ok && value >= 0;
}

// Has to come before fromHex(), which skips characters that are not hex digits without a word. The
// cast keeps bytes above 127 from reaching isxdigit() as negative numbers.
bool isHexText(const QByteArray& text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

} // namespace

ControllerShell::ControllerShell(QString stateDir)
    : FStateDir(std::move(stateDir))
{
}

void ControllerShell::load()
{
    if (FLoaded)
        return;
    FLoaded = true;
    if (!FStateDir.isEmpty()) {
        QDir().mkpath(FStateDir);
        const QDir dir(FStateDir);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                FFiles.insert(QFile::encodeName(name), f.readAll());
            else
                qWarning("tolv-sim: cannot read %s: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
        }
    }
    if (!FFiles.contains(Sim::ConfigFile)) {
        FFiles.insert(Sim::ConfigFile, StationSeed::configImage());
        store(Sim::ConfigFile, FFiles.value(Sim::ConfigFile));
    }
    if (!FFiles.contains(Sim::TankTablesFile)) {
        // Built from the configuration, so "config" has to be in the map by now, read or seeded.
        FFiles.insert(Sim::TankTablesFile, StationSeed::tankTables(FFiles.value(Sim::ConfigFile)));
        store(Sim::TankTablesFile, FFiles.value(Sim::TankTablesFile));
    }
}

ShellReply ControllerShell::execute(const QByteArray& commandLine)
{
    load();
    // simplified() trims the line and leaves single spaces, so no word is empty. A blank line
    // gives one empty word, which keeps first() valid.
    const QList<QByteArray> words = commandLine.simplified().split(' ');
    const QByteArray& verb = words.first();
    if (verb.isEmpty())
        return {};
    if (verb == "rdfile")
        return readFile(words);
    if (verb == "wrfile")
        return writeFile(words);
    if (verb == "reload") {
        ++FReloads;
        return {};
    }
    if (verb == "help") {
        return {{"rdfile NAME OFFSET LENGTH  print LENGTH bytes of a file as hex (0 = to the end)",
                 "wrfile NAME OFFSET HEX     write hex bytes into a file at OFFSET",
                 "reload                     apply the configuration", "help                       this list"}};
    }
    return errorReply(UnknownCommand);
}

ShellReply ControllerShell::readFile(const QList<QByteArray>& words) const
{
    qint64 offset = 0;
    qint64 length = 0;
    if (words.size() != 4 || !toOffset(words[2], offset) || !toOffset(words[3], length))
        return errorReply(BadArguments);
    const auto found = FFiles.constFind(words[1]);
    if (found == FFiles.constEnd())
        return errorReply(NoSuchFile);

    const QByteArray& content = *found;
    // Compared by subtraction, so that a huge length cannot overflow a sum. In a file of 100
    // bytes, offset 90 with length 20 stops at 100. An offset at or past the end gives a reply
    // without lines, not an error.
    const qint64 end = length == 0 || length > content.size() - offset ? content.size() : offset + length;
    ShellReply reply;
    for (qint64 at = offset; at < end; at += Sim::HexBytesPerLine) {
        const qint64 count = qMin<qint64>(Sim::HexBytesPerLine, end - at);
        reply.lines.append(content.mid(at, count).toHex().toUpper());
    }
    return reply;
}

ShellReply ControllerShell::writeFile(const QList<QByteArray>& words)
{
    qint64 offset = 0;
    if (words.size() != 4 || !toOffset(words[2], offset))
        return errorReply(BadArguments);
    if (!isFileName(words[1]) || !FFiles.contains(words[1]))
        return errorReply(NoSuchFile);
    if (!isHexText(words[3]))
        return errorReply(BadHex);

    const QByteArray data = QByteArray::fromHex(words[3]);
    QByteArray content = FFiles.value(words[1]);
    // A file grows by what is written at its end, not by a gap.
    if (offset > content.size())
        return errorReply(BadArguments);
    // Writing 4 bytes at offset 8 of a 10-byte file makes it 12 bytes long. This is a copy, so the
    // map keeps the old bytes until the store has worked.
    if (content.size() < offset + data.size())
        content.resize(offset + data.size(), '\0');
    content.replace(offset, data.size(), data);
    // What cannot be kept is refused, as a controller whose memory fails refuses it: its
    // next read still shows the old bytes.
    if (!store(words[1], content))
        return errorReply("ERROR: cannot store file");
    FFiles.insert(words[1], content);
    return {};
}

// Empty for an unknown name. Does not load, so load() has to have run before.
QByteArray ControllerShell::file(const QByteArray& name) const
{
    return FFiles.value(name);
}

void ControllerShell::setFile(const QByteArray& name, const QByteArray& content)
{
    // Loads first, so that a later load cannot put the folder's copy over the new content.
    load();
    FFiles.insert(name, content);
    store(name, content);
}

bool ControllerShell::store(const QByteArray& name, const QByteArray& content)
{
    if (FStateDir.isEmpty())
        return true;
    if (!isFileName(name)) {
        qWarning("tolv-sim: not stored, not a plain file name: %s", name.constData());
        return false;
    }
    // QSaveFile puts the new file in place only at commit(), so a failure before that leaves the
    // old one whole. Empty content writes 0 bytes, which still counts as success.
    QSaveFile f(QDir(FStateDir).filePath(QFile::decodeName(name)));
    if (f.open(QIODevice::WriteOnly) && f.write(content) >= 0 && f.commit())
        return true;
    qWarning("tolv-sim: cannot store %s: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
    return false;
}

bool ControllerShell::isFileName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}
